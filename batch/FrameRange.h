// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imbrica {

// The last picture index --frame and --frames take: a clip's frames are counted in 32 bits.
inline constexpr int64_t kLastFrameIndex = INT32_MAX;

// The frames A, A + STEP, ... below B of a clip; B = -1 runs to the end.
struct FrameRange {
    int64_t first = 0;
    int64_t end = -1;
    int64_t step = 1;

    // The selected indices of a clip of `count` frames.
    std::vector<int64_t> Select(int64_t count) const;
};

// Parses "A:B", "A:B:STEP", "A:" or "A::STEP" (to the end), each number decimal; false when it is
// none of these, with A or B outside 0 to kLastFrameIndex, B not above A, or STEP outside 1 to
// kLastFrameIndex.
bool ParseFrameRange(const std::string& text, FrameRange& range);

// The usage error of a --frames text that ParseFrameRange refuses.
std::string FrameRangeUsage(const std::string& text);

}  // namespace imbrica
