// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace imbrica {

// How many pixels of an 8-bit plane hold each value 0 to 255.
using Histogram = std::array<int64_t, 256>;

// The histogram of pixelCount bytes, counted one pixel at a time: what ComputeHistogram gives,
// and the reference its tests compare with.
Histogram PlainHistogram(const uint8_t* pixels, size_t pixelCount);

// The same counts, fast: several partial tables so that runs of equal values do not wait on
// one counter, and large planes split over a few threads.
Histogram ComputeHistogram(const uint8_t* pixels, size_t pixelCount);

}  // namespace imbrica
