// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/PictureLimits.h"

namespace imbrica {

// Tests a picture's stored size against the decoder's area limit and words the refusal, leaving it
// to the caller to show it. Sizes below 1 or above INT32_MAX are turned away first, which keeps
// the later arithmetic within 64 bits.
bool PictureFitsDecoder(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) {
        return false;
    }
    // Rounds up by integer division: 1000 gives 1063 / 64 = 16, times 64 = 1024.
    const int64_t alignedWidth = (width + kDecoderRowAlignment - 1) / kDecoderRowAlignment *
                                 kDecoderRowAlignment;
    // Both factors are below 2^32, so the product cannot overflow 64 bits.
    return (alignedWidth + kDecoderMargin) * (height + kDecoderMargin) < kDecoderAreaLimit;
}

// The text spells out 128 and 64, so it has to change together with kDecoderMargin and
// kDecoderRowAlignment.
std::string PictureTooLargeText(int64_t width, int64_t height) {
    return "The picture is too large to load: " + std::to_string(width) + " x " +
           std::to_string(height) +
           " pixels. Pictures can be decoded while (width + 128) x (height + 128) stays below " +
           std::to_string(kDecoderAreaLimit) + ", the width rounded up to a multiple of 64.";
}

}  // namespace imbrica
