#pragma once

#include <cstdint>

#include "frame/FrameSource.h"

namespace imbrica {

// Bounds on what one load lets FFmpeg read and allocate.
inline constexpr int64_t kProbeBytes = 5'000'000;           // bytes read to find the format
inline constexpr int64_t kAnalyzeMicroseconds = 5'000'000;  // stream time read for stream info
inline constexpr int64_t kProbePackets = 2500;              // packets buffered for stream info
// Largest picture a decoder may allocate, the same limit the frame source applies.
inline constexpr int64_t kMaxDecodedPixels = kMaxPicturePixels;
// Packets read, of any stream, while waiting for the first picture of one stream.
inline constexpr int64_t kMaxPacketsToFirstPicture = 100'000;

}  // namespace imbrica
