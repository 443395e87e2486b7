// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "frame/PictureLimits.h"

namespace imbrica {

// Bounds on what one load lets FFmpeg read and allocate.
inline constexpr int64_t kProbeBytes = 5'000'000;           // bytes read to find the format
inline constexpr int64_t kAnalyzeMicroseconds = 5'000'000;  // stream time read for stream info
inline constexpr int64_t kProbePackets = 2500;              // packets buffered for stream info
// Largest picture a decoder may allocate; the decoders' own row limit is tighter still.
inline constexpr int64_t kMaxDecodedPixels = kDecoderAreaLimit;
// Packets read, of any stream, while waiting for the first picture of one stream.
inline constexpr int64_t kMaxPacketsToFirstPicture = 100'000;
// Bytes and seconds of reading, from the open to the first picture, after which the file is
// read as if it ended there: probing, stream info and the scan for the first picture of a huge
// or hostile file stay bounded, and a parser never gathers a packet larger than this.
inline constexpr int64_t kScanBytes = 64'000'000;
inline constexpr int64_t kScanSeconds = 10;

}  // namespace imbrica
