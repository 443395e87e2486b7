// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/HeifPicture.h"

#include <libheif/heif.h>

#include <cstring>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "frame/Allocate.h"
#include "frame/FfmpegPicture.h"
#include "frame/FrameThreads.h"
#include "frame/InterleaveBgr.h"

namespace imbrica {

namespace {

// libheif reports -1 for the size of a channel an image does not have, so this refuses a missing
// channel as well as an empty picture before a size becomes an unsigned byte count.
bool FitsFrame(int width, int height) {
    return width > 0 && height > 0;
}

// The 8-bit red, green and blue planes of the picture, libheif's own conversion from its
// Y'CbCr (the same values as its interleaved RGB, one plane each).
PictureStatus DecodePlanes(CHeifInput& input, HeifImagePointer& image) {
    image = input.Decode(heif_colorspace_RGB, heif_chroma_444);
    if (!image) {
        return input.OutOfMemory() ? PictureStatus::NoMemory : PictureStatus::Failed;
    }
    // WriteFrame reads one byte a sample from these planes, so a plane stored any wider would be
    // misread and is refused here.
    for (heif_channel channel : {heif_channel_R, heif_channel_G, heif_channel_B}) {
        if (heif_image_get_bits_per_pixel(image.get(), channel) != 8) {
            return PictureStatus::Failed;
        }
    }
    return PictureStatus::Ok;
}

// A deeper picture as heif-convert's PNG holds it: big-endian 16-bit red, green, blue (and
// alpha) samples, each shifted up from its bit depth, then reduced to frame rows by the
// conversion a 16-bit PNG's samples go through.
PictureStatus ReduceDeepPicture(CHeifInput& input, std::unique_ptr<uint8_t[]>& rows, int32_t& width,
                                int32_t& height) {
    // One flag picks the layout asked of libheif, the samples counted in a row and the FFmpeg
    // pixel format below. The three must agree, or every pixel after the first is read from the
    // wrong place.
    const bool alpha = input.HasAlpha();
    HeifImagePointer image =
        input.Decode(heif_colorspace_RGB, alpha ? heif_chroma_interleaved_RRGGBBAA_BE
                                                : heif_chroma_interleaved_RRGGBB_BE);
    if (!image) {
        return input.OutOfMemory() ? PictureStatus::NoMemory : PictureStatus::Failed;
    }
    width = heif_image_get_width(image.get(), heif_channel_interleaved);
    height = heif_image_get_height(image.get(), heif_channel_interleaved);
    // The range is the number of significant bits in one sample, such as 10 or 12, not the storage
    // size of a whole interleaved pixel.
    const int depth = heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved);
    int stride = 0;
    uint8_t* samples = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    // The depth bounds keep the shift below between 0 and 7, so a sample of that depth still fits
    // 16 bits after it.
    if (!FitsFrame(width, height) || !samples || depth < 9 || depth > 16) {
        return PictureStatus::Failed;
    }
    const int shift = 16 - depth;
    const int64_t perRow = int64_t(width) * (alpha ? 4 : 3);
    // The samples are widened in place. Each row changes only its own bytes, so ranges of rows do
    // not depend on each other, and stepping by stride skips any padding at a row's end.
    ForEachRowRange(height, perRow * 2, [&](int64_t first, int64_t end) {
        for (int64_t y = first; y < end; ++y) {
            uint8_t* p = samples + y * stride;
            for (int64_t i = 0; i < perRow; ++i, p += 2) {
                // Both bytes are read before either is written. A 10-bit 1023 is stored as 03 FF;
                // shifted up by 6 it becomes 65472 and is written back as FF C0.
                const unsigned v = unsigned(p[0] << 8 | p[1]) << shift;
                p[0] = uint8_t(v >> 8);
                p[1] = uint8_t(v);
            }
        }
    });
    // Declared after image, so it is destroyed first and its borrowed pointer to the samples never
    // outlives them.
    FramePointer frame(av_frame_alloc());
    if (!frame) {
        return PictureStatus::NoMemory;
    }
    frame->format = alpha ? AV_PIX_FMT_RGBA64BE : AV_PIX_FMT_RGB48BE;
    frame->width = width;
    frame->height = height;
    frame->data[0] = samples;
    frame->linesize[0] = stride;
    // libheif's own block, lent without a copy: the converter wants a counted reference, and
    // the image outlives the conversion.
    frame->buf[0] = av_buffer_create(
        samples, size_t(stride) * size_t(height), [](void*, uint8_t*) {}, nullptr, 0);
    if (!frame->buf[0]) {
        return PictureStatus::NoMemory;
    }
    // Three bytes a pixel even with alpha, which the frame rows do not keep.
    rows = AllocateBytes(size_t(width) * size_t(height) * 3 + kFrameWriteSlack);
    if (!rows) {
        return PictureStatus::NoMemory;
    }
    return WriteBgrRows(*frame, width, height, rows.get(), ptrdiff_t(width) * 3)
               ? PictureStatus::Ok
               : PictureStatus::Failed;
}

}  // namespace

// An object holds either planes or rows, never both; WriteFrame tells the two apart by whether
// m_pBgrRows is set.
CHeifPicture::CHeifPicture(HeifImagePointer planes, int32_t width, int32_t height)
    : m_pPlanes(std::move(planes)), m_nWidth(width), m_nHeight(height) {}

CHeifPicture::CHeifPicture(std::unique_ptr<uint8_t[]> bgrRows, int32_t width, int32_t height)
    : m_pBgrRows(std::move(bgrRows)), m_nWidth(width), m_nHeight(height) {}

// Sets picture only on success, so on any other status the caller's pointer is left as it was. A
// deep picture's libheif image is released on return and only its reduced rows are kept.
PictureStatus CHeifPicture::Decode(CHeifInput& input, std::unique_ptr<IDecodedPicture>& picture) {
    if (input.BitDepth() > 8) {
        std::unique_ptr<uint8_t[]> rows;
        int32_t width = 0, height = 0;
        const PictureStatus status = ReduceDeepPicture(input, rows, width, height);
        if (status == PictureStatus::Ok) {
            picture.reset(new CHeifPicture(std::move(rows), width, height));
        }
        return status;
    }
    HeifImagePointer planes;
    const PictureStatus status = DecodePlanes(input, planes);
    if (status != PictureStatus::Ok) {
        return status;
    }
    // The size is that of the decoded image, not the header's; the detector compares it with the
    // size it stated and refuses a difference.
    const int width = heif_image_get_width(planes.get(), heif_channel_R);
    const int height = heif_image_get_height(planes.get(), heif_channel_R);
    if (!FitsFrame(width, height)) {
        return PictureStatus::Failed;
    }
    picture.reset(new CHeifPicture(std::move(planes), width, height));
    return PictureStatus::Ok;
}

// Needs room for height rows of width * 3 bytes, which it fills top row first without padding. It
// changes nothing in the picture, so it can be called again for another frame.
bool CHeifPicture::WriteFrame(uint8_t* rows) const {
    const size_t rowBytes = size_t(m_nWidth) * 3;
    if (m_pBgrRows) {
        // Both sides are packed alike, so a whole range is one copy: at width 4, rows 2 up to 5
        // are 36 bytes from offset 24.
        ForEachRowRange(m_nHeight, int64_t(rowBytes), [&](int64_t first, int64_t end) {
            std::memcpy(rows + size_t(first) * rowBytes,
                        m_pBgrRows.get() + size_t(first) * rowBytes,
                        size_t(end - first) * rowBytes);
        });
        return true;
    }
    int redStride = 0, greenStride = 0, blueStride = 0;
    const uint8_t* red = heif_image_get_plane_readonly(m_pPlanes.get(), heif_channel_R, &redStride);
    const uint8_t* green =
        heif_image_get_plane_readonly(m_pPlanes.get(), heif_channel_G, &greenStride);
    const uint8_t* blue =
        heif_image_get_plane_readonly(m_pPlanes.get(), heif_channel_B, &blueStride);
    if (!red || !green || !blue) {
        return false;
    }
    ForEachRowRange(m_nHeight, int64_t(rowBytes), [&](int64_t first, int64_t end) {
        // Each plane has its own stride, which may exceed the width, while the output rows follow
        // each other directly.
        for (int64_t y = first; y < end; ++y) {
            InterleaveBgrRow(red + y * redStride, green + y * greenStride, blue + y * blueStride,
                             rows + size_t(y) * rowBytes, m_nWidth);
        }
    });
    return true;
}

}  // namespace imbrica
