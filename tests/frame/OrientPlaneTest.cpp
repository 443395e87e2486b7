// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include "frame/FfmpegOrient.h"
#include "frame/FrameThreads.h"

namespace imbrica {
namespace {

// Every one of the eight orientations.
std::vector<Orientation> AllOrientations() {
    std::vector<Orientation> all;
    // The three bits of the counter fill the three flags of Orientation, so 0 to 7 gives each
    // combination once; 5 (binary 101) sets the first and the third.
    for (int bits = 0; bits < 8; ++bits) {
        all.push_back({bool(bits & 4), bool(bits & 2), bool(bits & 1)});
    }
    return all;
}

// The label of a failed comparison. The flags print as 0 or 1, since std::to_string takes a bool
// as an int.
std::string Name(const Orientation& o, int width, int height, int bytes) {
    return std::to_string(width) + "x" + std::to_string(height) + " bytes " +
           std::to_string(bytes) + " transpose " + std::to_string(o.transpose) + " flipX " +
           std::to_string(o.flipX) + " flipY " + std::to_string(o.flipY);
}

// The upright plane by definition, one element at a time, rows packed.
std::vector<uint8_t> Reference(const std::vector<uint8_t>& stored, ptrdiff_t stride, int width,
                               int height, int bytes, const Orientation& o) {
    // A transpose exchanges the sides: a stored plane of 7 x 5 stands upright as 5 x 7.
    const int upWidth = o.transpose ? height : width;
    const int upHeight = o.transpose ? width : height;
    std::vector<uint8_t> upright(size_t(upWidth) * upHeight * bytes);
    for (int y = 0; y < upHeight; ++y) {
        for (int x = 0; x < upWidth; ++x) {
            // Goes backwards, from the upright place to the stored one. The exchange comes first,
            // so that sx runs along the stored width and sy along the stored height when the flips
            // mirror them. With 7 x 5 stored, transpose and flipX, upright (1, 2) gives sx 2 and
            // sy 1, then sx = 7 - 1 - 2 = 4: stored (4, 1).
            int sx = o.transpose ? y : x;
            int sy = o.transpose ? x : y;
            sx = o.flipX ? width - 1 - sx : sx;
            sy = o.flipY ? height - 1 - sy : sy;
            std::memcpy(&upright[(size_t(y) * upWidth + x) * bytes],
                        &stored[size_t(sy) * stride + size_t(sx) * bytes], bytes);
        }
    }
    return upright;
}

// Distinct bytes in every element, so a misplaced byte or element shows.
std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // 131 is odd, so i * 131 runs through all 256 byte values before it repeats, and i / 251
        // shifts each further run: byte 0 is 0, but byte 256 is 1.
        bytes[i] = uint8_t(i * 131 + i / 251);
    }
    return bytes;
}

// Sizes of one element, of less than a block, of whole blocks and bands with rows and columns
// left over, and strides wider than a row.
TEST(OrientPlaneTest, MatchesThePerElementTurnForEveryOrientationAndSize) {
    const int sizes[][2] = {{1, 1},   {1, 37},  {37, 1},  {7, 5},    {16, 16},
                            {17, 33}, {33, 17}, {47, 50}, {100, 70}, {130, 129}};
    for (int bytes : {1, 2, 3, 4}) {
        for (const auto& size : sizes) {
            const int width = size[0], height = size[1];
            // Five spare bytes a row: 7 pixels of 3 bytes take 21, the stride is 26. A turn that
            // steps by the row's own length reads the wrong bytes from the second row on.
            const ptrdiff_t stride = ptrdiff_t(width) * bytes + 5;
            const std::vector<uint8_t> stored = Pattern(size_t(stride) * height);
            for (const Orientation& o : AllOrientations()) {
                const int upWidth = o.transpose ? height : width;
                const int upHeight = o.transpose ? width : height;
                const ptrdiff_t upStride = ptrdiff_t(upWidth) * bytes;
                // The filler shows elements the turn leaves out, wherever the pattern has another
                // value there.
                std::vector<uint8_t> upright(size_t(upStride) * upHeight, 0xEE);
                OrientPlane(stored.data(), stride, width, height, upright.data(), upStride, bytes,
                            o);
                EXPECT_EQ(upright, Reference(stored, stride, width, height, bytes, o))
                    << Name(o, width, height, bytes);
            }
        }
    }
}

// On several threads the upright rows are cut into ranges that are no whole blocks; every
// range must still be turned in full.
TEST(OrientPlaneTest, PictureOnSeveralThreadsMatchesThePerElementTurn) {
    SetFrameThreads(7);
    SetRowRangeGrain(1);
    // Both sides are odd, so blocks of any even size leave rows and columns over, transposed or
    // not.
    const int width = 203, height = 117;
    for (AVPixelFormat format : {AV_PIX_FMT_GRAY8, AV_PIX_FMT_BGR24}) {
        const int bytes = format == AV_PIX_FMT_GRAY8 ? 1 : 3;
        for (const Orientation& o : AllOrientations()) {
            FramePointer stored(av_frame_alloc());
            ASSERT_TRUE(stored);
            stored->format = format;
            stored->width = width;
            stored->height = height;
            // FFmpeg sizes the buffer from format, width and height, so these are set first.
            // Alignment 0 lets it choose, and the stride has to be read back afterwards.
            ASSERT_GE(av_frame_get_buffer(stored.get(), 0), 0);
            const ptrdiff_t stride = stored->linesize[0];
            // Covers the padding too, and outlives the frame, which is moved into OrientPicture
            // below; Reference works from this copy.
            const std::vector<uint8_t> pattern = Pattern(size_t(stride) * height);
            std::memcpy(stored->data[0], pattern.data(), pattern.size());

            FramePointer upright = OrientPicture(std::move(stored), o);
            ASSERT_TRUE(upright);
            const int upWidth = o.transpose ? height : width;
            const int upHeight = o.transpose ? width : height;
            ASSERT_EQ(upright->width, upWidth);
            ASSERT_EQ(upright->height, upHeight);
            std::vector<uint8_t> rows;
            for (int y = 0; y < upHeight; ++y) {
                // Leaves out the padding of the upright frame, because Reference packs its rows.
                const uint8_t* row = upright->data[0] + ptrdiff_t(y) * upright->linesize[0];
                rows.insert(rows.end(), row, row + ptrdiff_t(upWidth) * bytes);
            }
            EXPECT_EQ(rows, Reference(pattern, stride, width, height, bytes, o))
                << Name(o, width, height, bytes);
        }
    }
    SetFrameThreads(0);
    SetRowRangeGrain(0);
}

}  // namespace
}  // namespace imbrica
