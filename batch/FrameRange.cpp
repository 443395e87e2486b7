// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/FrameRange.h"

#include <algorithm>
#include <charconv>

namespace imbrica {

namespace {

// Decimal digits only, as from_chars reads them: no sign, no space, no "0x".
bool ParseCount(const std::string& text, int64_t& value) {
    const char* end = text.data() + text.size();
    auto [next, ec] = std::from_chars(text.data(), end, value);
    // from_chars alone would take "-1", so the first character must be a digit. next == end
    // refuses "12a", and the limit refuses 2147483648. The value may have been changed even when
    // this returns false.
    return !text.empty() && text[0] >= '0' && text[0] <= '9' && ec == std::errc() && next == end &&
           value <= kLastFrameIndex;
}

}  // namespace

std::vector<int64_t> FrameRange::Select(int64_t count) const {
    std::vector<int64_t> frames;
    // Range 3:10:3 gives 3, 6, 9 for a clip of 20 frames, but 3, 6 for one of 8. A clip no longer
    // than first gives none. The step must be at least 1 for the loop to end, which
    // ParseFrameRange ensures.
    const int64_t stop = end < 0 ? count : std::min(end, count);
    for (int64_t i = first; i < stop; i += step) {
        frames.push_back(i);
    }
    return frames;
}

bool ParseFrameRange(const std::string& text, FrameRange& range) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    const size_t second = text.find(':', colon + 1);
    const std::string first = text.substr(0, colon);
    // In "10:20:5" the colons stand at 2 and 5, so the end is the 5 - 2 - 1 = 2 characters from 3:
    // "20".
    const std::string end = text.substr(
        colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1);
    FrameRange parsed;
    if (!ParseCount(first, parsed.first)) {
        return false;
    }
    if (end.empty()) {
        parsed.end = -1;  // "A:" or "A::STEP": to the end
    } else if (!ParseCount(end, parsed.end) || parsed.end <= parsed.first) {
        return false;
    }
    if (second != std::string::npos &&
        (!ParseCount(text.substr(second + 1), parsed.step) || parsed.step < 1)) {
        return false;
    }
    // Assigned only here, so a refused text leaves the caller's range as it was.
    range = parsed;
    return true;
}

std::string FrameRangeUsage(const std::string& text) {
    const std::string last = std::to_string(kLastFrameIndex);
    return "--frames: expected A:B, A:B:STEP, A: or A::STEP, decimal numbers with A and B 0 to " +
           last + ", B above A and STEP 1 to " + last + "; got \"" + text + "\"";
}

}  // namespace imbrica
