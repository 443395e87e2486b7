// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FfmpegOrient.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include "frame/FrameThreads.h"

namespace imbrica {

namespace {

// Square tiles small enough that a tile's source rows stay in the first-level cache while its
// columns are read.
constexpr int kTile = 32;

// Upright rows y0 .. y1 - 1, columns x0 .. x1 - 1 of a transposed turn, one element at a
// time: upright (x, y) is stored (y, x), each mirrored as asked, so an upright row is a
// stored column.
template <int kBytes>
void TransposeRect(const uint8_t* source, ptrdiff_t sourceStride, int width, int height,
                   uint8_t* target, ptrdiff_t targetStride, const Orientation& o, int y0, int y1,
                   int x0, int x1) {
    for (int y = y0; y < y1; ++y) {
        const int sx = o.flipX ? width - 1 - y : y;
        const uint8_t* column = source + ptrdiff_t(sx) * kBytes;
        uint8_t* out = target + ptrdiff_t(y) * targetStride;
        for (int x = x0; x < x1; ++x) {
            const int sy = o.flipY ? height - 1 - x : x;
            std::memcpy(out + ptrdiff_t(x) * kBytes, column + ptrdiff_t(sy) * sourceStride,
                        kBytes);
        }
    }
}

#if defined(__SSE2__)
constexpr int kBlock = 16;

// One 16 x 16 block of bytes: the upright rows y0 .. y0 + 15, columns x0 .. x0 + 15. The
// block's sixteen stored rows (upright columns, in upright order) are read as vectors of
// sixteen bytes and interleaved in four rounds, each doubling the run of bytes from one row.
void TransposeBlock(const uint8_t* source, ptrdiff_t sourceStride, int width, int height,
                    uint8_t* target, ptrdiff_t targetStride, const Orientation& o, int y0,
                    int x0) {
    // Byte j of a loaded row is stored column firstColumn + j: upright row y0 + j, or
    // y0 + 15 - j when mirrored.
    const int firstColumn = o.flipX ? width - kBlock - y0 : y0;
    __m128i a[kBlock], b[kBlock];
    for (int i = 0; i < kBlock; ++i) {
        const int sy = o.flipY ? height - 1 - (x0 + i) : x0 + i;
        a[i] = _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(source + ptrdiff_t(sy) * sourceStride + firstColumn));
    }
    // Bytes of row pairs: b[h * 8 + k] holds columns 8h .. 8h + 7 of rows 2k, 2k + 1.
    for (int k = 0; k < 8; ++k) {
        b[k] = _mm_unpacklo_epi8(a[2 * k], a[2 * k + 1]);
        b[8 + k] = _mm_unpackhi_epi8(a[2 * k], a[2 * k + 1]);
    }
    // Row quads: a[q * 4 + m] holds columns 4q .. 4q + 3 of rows 4m .. 4m + 3.
    for (int h = 0; h < 2; ++h) {
        for (int m = 0; m < 4; ++m) {
            a[h * 8 + m] = _mm_unpacklo_epi16(b[h * 8 + 2 * m], b[h * 8 + 2 * m + 1]);
            a[h * 8 + 4 + m] = _mm_unpackhi_epi16(b[h * 8 + 2 * m], b[h * 8 + 2 * m + 1]);
        }
    }
    // Row octets: b[p * 2 + e] holds columns 2p, 2p + 1 of rows 8e .. 8e + 7.
    for (int q = 0; q < 4; ++q) {
        for (int e = 0; e < 2; ++e) {
            b[q * 4 + e] = _mm_unpacklo_epi32(a[q * 4 + 2 * e], a[q * 4 + 2 * e + 1]);
            b[q * 4 + 2 + e] = _mm_unpackhi_epi32(a[q * 4 + 2 * e], a[q * 4 + 2 * e + 1]);
        }
    }
    // Whole columns: column j of the block is upright row y0 + j (or its mirror).
    for (int p = 0; p < 8; ++p) {
        const __m128i even = _mm_unpacklo_epi64(b[p * 2], b[p * 2 + 1]);
        const __m128i odd = _mm_unpackhi_epi64(b[p * 2], b[p * 2 + 1]);
        const int j = 2 * p;
        const int rowEven = o.flipX ? y0 + kBlock - 1 - j : y0 + j;
        const int rowOdd = o.flipX ? rowEven - 1 : rowEven + 1;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + ptrdiff_t(rowEven) * targetStride + x0),
                         even);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + ptrdiff_t(rowOdd) * targetStride + x0),
                         odd);
    }
}

// Bands of this many upright rows go across the picture together: the band's stored rows are
// read two whole cache lines at a time while its upright rows' write lines stay in cache.
constexpr int kBand = 128;

// A transposed turn of a plane of bytes in blocks. Where the rows or columns fill no whole
// block, the last block is moved back to end at the last one, writing some bytes twice with
// the same values, all within this call's rows; a plane narrower or a range shorter than a
// block goes one byte at a time.
void TransposeBytes(const uint8_t* source, ptrdiff_t sourceStride, int width, int height,
                    uint8_t* target, ptrdiff_t targetStride, const Orientation& o, int firstRow,
                    int endRow) {
    const int upWidth = height;
    if (endRow - firstRow < kBlock || upWidth < kBlock) {
        TransposeRect<1>(source, sourceStride, width, height, target, targetStride, o, firstRow,
                         endRow, 0, upWidth);
        return;
    }
    for (int band = firstRow; band < endRow; band += kBand) {
        const int bandEnd = std::min(endRow, band + kBand);
        for (int x = 0; x < upWidth; x += kBlock) {
            const int x0 = std::min(x, upWidth - kBlock);
            for (int y = band; y < bandEnd; y += kBlock) {
                TransposeBlock(source, sourceStride, width, height, target, targetStride, o,
                               std::min(y, endRow - kBlock), x0);
            }
        }
    }
}
#endif

template <int kBytes>
void OrientRows(const uint8_t* source, ptrdiff_t sourceStride, int width, int height,
                uint8_t* target, ptrdiff_t targetStride, const Orientation& o, int firstRow,
                int endRow) {
    const int upWidth = o.transpose ? height : width;
    if (!o.transpose) {
        for (int y = firstRow; y < endRow; ++y) {
            const uint8_t* in = source + ptrdiff_t(o.flipY ? height - 1 - y : y) * sourceStride;
            uint8_t* out = target + ptrdiff_t(y) * targetStride;
            if (!o.flipX) {
                std::memcpy(out, in, size_t(width) * kBytes);
                continue;
            }
            for (int x = 0; x < width; ++x) {
                std::memcpy(out + ptrdiff_t(x) * kBytes, in + ptrdiff_t(width - 1 - x) * kBytes,
                            kBytes);
            }
        }
        return;
    }
#if defined(__SSE2__)
    if constexpr (kBytes == 1) {
        TransposeBytes(source, sourceStride, width, height, target, targetStride, o, firstRow,
                       endRow);
        return;
    }
#endif
    // Tiles keep the stored rows of one tile in cache while its columns are read.
    for (int y0 = firstRow; y0 < endRow; y0 += kTile) {
        const int y1 = std::min(endRow, y0 + kTile);
        for (int x0 = 0; x0 < upWidth; x0 += kTile) {
            TransposeRect<kBytes>(source, sourceStride, width, height, target, targetStride, o,
                                  y0, y1, x0, std::min(upWidth, x0 + kTile));
        }
    }
}

using RowKernel = void (*)(const uint8_t*, ptrdiff_t, int, int, uint8_t*, ptrdiff_t,
                           const Orientation&, int, int);

RowKernel KernelFor(int bytes) {
    switch (bytes) {
        case 1: return OrientRows<1>;
        case 2: return OrientRows<2>;
        case 3: return OrientRows<3>;
        case 4: return OrientRows<4>;
        case 6: return OrientRows<6>;
        case 8: return OrientRows<8>;
        default: return nullptr;
    }
}

// Bytes of one element of each plane, and whether the plane is chroma (subsampled); false for
// a layout whose planes are no arrays of whole-byte elements.
bool PlaneLayout(const AVPixFmtDescriptor& d, int planes, int bytes[4], bool chroma[4]) {
    if (d.flags & (AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL)) {
        return false;
    }
    for (int p = 0; p < planes; ++p) {
        bytes[p] = 0;
        chroma[p] = false;
    }
    for (int c = 0; c < d.nb_components; ++c) {
        const AVComponentDescriptor& comp = d.comp[c];
        if (comp.plane < 0 || comp.plane >= planes) {
            return false;
        }
        if (bytes[comp.plane] != 0 && bytes[comp.plane] != comp.step) {
            return false;
        }
        bytes[comp.plane] = comp.step;
        // Only the two chroma components of Y'CbCr (and grey with alpha has none) subsample.
        chroma[comp.plane] = (c == 1 || c == 2) && !(d.flags & AV_PIX_FMT_FLAG_RGB) &&
                             d.nb_components >= 3;
    }
    for (int p = 0; p < planes; ++p) {
        if (!KernelFor(bytes[p])) {
            return false;
        }
    }
    return true;
}

bool SameLayout(const AVPixFmtDescriptor& a, const AVPixFmtDescriptor& b) {
    if (a.nb_components != b.nb_components || a.flags != b.flags) {
        return false;
    }
    for (int c = 0; c < a.nb_components; ++c) {
        const AVComponentDescriptor &x = a.comp[c], &y = b.comp[c];
        if (x.plane != y.plane || x.step != y.step || x.offset != y.offset ||
            x.shift != y.shift || x.depth != y.depth) {
            return false;
        }
    }
    return true;
}

// The format of the same layout whose chroma subsampling is the transpose of this one's;
// the full-range "J" formats map to their own kind.
AVPixelFormat TransposedFormat(AVPixelFormat format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    if (!d || d->log2_chroma_w == d->log2_chroma_h) {
        return format;
    }
    const bool fullRange = std::strncmp(d->name, "yuvj", 4) == 0;
    for (const AVPixFmtDescriptor* other = av_pix_fmt_desc_next(nullptr); other;
         other = av_pix_fmt_desc_next(other)) {
        if (other->log2_chroma_w == d->log2_chroma_h && other->log2_chroma_h == d->log2_chroma_w &&
            (std::strncmp(other->name, "yuvj", 4) == 0) == fullRange && SameLayout(*d, *other)) {
            return av_pix_fmt_desc_get_id(other);
        }
    }
    return AV_PIX_FMT_NONE;
}

FramePointer OrientPlanes(const AVFrame& in, const Orientation& o) {
    const auto format = AVPixelFormat(in.format);
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    const int planes = av_pix_fmt_count_planes(format);
    int bytes[4];
    bool chroma[4];
    const AVPixelFormat outFormat = o.transpose ? TransposedFormat(format) : format;
    if (!d || planes <= 0 || planes > 4 || !PlaneLayout(*d, planes, bytes, chroma) ||
        outFormat == AV_PIX_FMT_NONE) {
        return nullptr;
    }
    FramePointer out(av_frame_alloc());
    if (!out) {
        return nullptr;
    }
    out->format = outFormat;
    out->width = o.transpose ? in.height : in.width;
    out->height = o.transpose ? in.width : in.height;
    if (av_frame_copy_props(out.get(), &in) < 0 || av_frame_get_buffer(out.get(), 0) < 0) {
        return nullptr;
    }
    for (int p = 0; p < planes; ++p) {
        const int width = chroma[p] ? AV_CEIL_RSHIFT(in.width, d->log2_chroma_w) : in.width;
        const int height = chroma[p] ? AV_CEIL_RSHIFT(in.height, d->log2_chroma_h) : in.height;
        const RowKernel kernel = KernelFor(bytes[p]);
        const int upHeight = o.transpose ? width : height;
        const uint8_t* source = in.data[p];
        const ptrdiff_t sourceStride = in.linesize[p];
        uint8_t* target = out->data[p];
        const ptrdiff_t targetStride = out->linesize[p];
        const int64_t rowBytes = int64_t(o.transpose ? height : width) * bytes[p];
        ForEachRowRange(upHeight, rowBytes, [&](int64_t first, int64_t end) {
            kernel(source, sourceStride, width, height, target, targetStride, o, int(first),
                   int(end));
        });
    }
    return out;
}

// Packed BGR of the picture's own size, through the same conversion a frame gets.
FramePointer ToBgr(const AVFrame& in) {
    FramePointer out(av_frame_alloc());
    if (!out) {
        return nullptr;
    }
    out->format = AV_PIX_FMT_BGR24;
    out->width = in.width;
    out->height = in.height;
    // av_frame_get_buffer pads every row and the end, room for the converter's spare stores.
    if (av_frame_copy_props(out.get(), &in) < 0 || av_frame_get_buffer(out.get(), 0) < 0 ||
        !WriteBgrRows(in, in.width, in.height, out->data[0], out->linesize[0])) {
        return nullptr;
    }
    out->color_range = AVCOL_RANGE_JPEG;
    out->colorspace = AVCOL_SPC_RGB;
    return out;
}

}  // namespace

void OrientPlane(const uint8_t* source, ptrdiff_t sourceStride, int width, int height,
                 uint8_t* target, ptrdiff_t targetStride, int bytes,
                 const Orientation& orientation) {
    if (const RowKernel kernel = KernelFor(bytes)) {
        kernel(source, sourceStride, width, height, target, targetStride, orientation, 0,
               orientation.transpose ? width : height);
    }
}

FramePointer OrientPicture(FramePointer picture, const Orientation& orientation) {
    if (!picture || orientation.IsIdentity()) {
        return picture;
    }
    if (FramePointer upright = OrientPlanes(*picture, orientation)) {
        return upright;
    }
    FramePointer bgr = ToBgr(*picture);
    return bgr ? OrientPlanes(*bgr, orientation) : nullptr;
}

}  // namespace imbrica
