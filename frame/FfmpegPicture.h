// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVFrame;
struct AVCodecContext;
struct AVPacket;
struct AVStream;

namespace imbrica {

class CDecodeMessages;

struct FrameDeleter {
    void operator()(AVFrame* frame) const;
};
using FramePointer = std::unique_ptr<AVFrame, FrameDeleter>;

struct CodecDeleter {
    void operator()(AVCodecContext* codec) const;
};
using CodecPointer = std::unique_ptr<AVCodecContext, CodecDeleter>;

struct PacketDeleter {
    void operator()(AVPacket* packet) const;
};
using PacketPointer = std::unique_ptr<AVPacket, PacketDeleter>;

// A decoder for the stream, bounded like every decode of a load (no picture above the size
// limit, one thread); null when FFmpeg has none or it cannot be opened.
CodecPointer OpenVideoDecoder(const AVStream& stream);

// What a decode found wrong, in the decoder's words: the damage of the picture it gave (errors
// it logged decoding it, its error flags), or, when it gave none, what it complained of. Empty
// when it found nothing; unsupported when it said the data uses what it cannot decode rather
// than that the data is broken; noMemory when the decoder ran out of memory.
struct DecodeTrouble {
    std::string damage;
    std::string failure;
    bool unsupported = false;
    bool noMemory = false;
};

// The damage a decoded picture's own flags report (concealed errors, missing slices or
// references, a frame marked corrupt), in words; empty for a clean picture.
std::string PictureFlagsDamage(const AVFrame& picture);

// The damage of a picture the decoder just gave: its flags', with the errors the decoder
// logged while it decoded the picture's packet; empty for a clean picture.
std::string PictureDamage(const AVFrame& picture, const CDecodeMessages& said);

// The first picture that a video stream shows, whatever its start time: packets of the other
// streams are skipped, undecodable packets passed over, and at the end of the file the decoder
// is drained (a decoder that holds one frame back gives a single-picture stream's only frame
// only then). The decoder may allocate no picture above the size limit. Null when no picture
// comes within the packet bound. trouble, when given, receives what went wrong.
FramePointer DecodeFirstPicture(AVFormatContext* format, int stream,
                                DecodeTrouble* trouble = nullptr);

// Writes the picture scaled to width x height as rows top row first, `stride` bytes apart,
// width x 3 bytes each, pixels blue, green, red, in one pass on several threads (the bytes are
// the same for every count). rows is the top row; a negative stride lays the rows
// bottom row first, each one below the row above it in memory, as a bitmap stores them. Rows
// exactly width x 3 bytes apart are written within their bytes; with a wider stride the
// converter may also fill the gap after a row, so the block must reach |stride| bytes past the
// start of the row that lies last in memory. threads: how many the conversion uses, 0 for
// FrameThreads(). False when the picture's pixel format cannot be converted or memory runs out.
bool WriteBgrRows(const AVFrame& picture, int32_t width, int32_t height, uint8_t* rows,
                  ptrdiff_t stride, int threads = 0);

// Whether WriteBgrRows can convert pictures of this one's pixel format.
bool CanConvertToBgr(const AVFrame& picture);

// The libswscale flags of that conversion: bilinear scaling, chroma interpolated to every
// pixel and exact rounding (the fast paths place chroma of 4:2:0 pictures coarsely).
int BgrScalerFlags();

}  // namespace imbrica
