// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace imbrica {

// Adds to counts[v] the number of bytes of value v among bytes[0 .. count - 1].
void AddByteCounts(const uint8_t* bytes, size_t count, int64_t counts[256]);

}  // namespace imbrica
