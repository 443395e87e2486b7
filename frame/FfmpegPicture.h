#pragma once

#include <cstdint>
#include <memory>

struct AVFormatContext;
struct AVFrame;

namespace imbrica {

struct FrameDeleter {
    void operator()(AVFrame* frame) const;
};
using FramePointer = std::unique_ptr<AVFrame, FrameDeleter>;

// The first picture that a video stream shows, whatever its start time: packets of the other
// streams are skipped, undecodable packets passed over, and at the end of the file the decoder
// is drained (a decoder that holds one frame back gives a single-picture stream's only frame
// only then). The decoder may allocate no picture above the size limit. Null when no picture
// comes within the packet bound.
FramePointer DecodeFirstPicture(AVFormatContext* format, int stream);

// Writes the picture scaled to width x height as rows bottom row first, width x 3 bytes each
// without padding, pixels blue, green, red: width x height x 3 bytes at rows. False when the
// picture's pixel format cannot be converted or memory runs out.
bool WriteBottomUpBgr(const AVFrame& picture, int32_t width, int32_t height, uint8_t* rows);

// The libswscale flags of that conversion: bilinear scaling, chroma interpolated to every
// pixel and exact rounding (the fast paths place chroma of 4:2:0 pictures coarsely).
int BgrScalerFlags();

}  // namespace imbrica
