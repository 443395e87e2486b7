// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace imbrica {

// The largest picture the decoders can give us. FFmpeg refuses every picture for which
// 8 x (W' + 128) x (H + 128) reaches 2^31 - 1, where W' is the width rounded up to a multiple
// of 64 (its row alignment): that is the real limit, whatever a file format allows. It holds
// the frame below 2^28 pixels, so every byte count of it fits in 32 bits.
inline constexpr int64_t kDecoderAreaLimit = 268435456;  // (W' + 128) x (H + 128) stays below
inline constexpr int64_t kDecoderRowAlignment = 64;
inline constexpr int64_t kDecoderMargin = 128;

// True when a picture of that size, as the file stores it, can be decoded.
bool PictureFitsDecoder(int64_t width, int64_t height);

// The refusal of a picture beyond that limit, naming its size and the limit.
std::string PictureTooLargeText(int64_t width, int64_t height);

}  // namespace imbrica
