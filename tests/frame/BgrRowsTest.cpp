// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include "frame/FfmpegPicture.h"
#include "frame/FrameThreads.h"

// Rows written bottom row first (a negative stride, as the bitmap stores them) are the rows
// written top row first, in reverse, for every kind of conversion the scaler picks (packed
// copies, byte swaps, planar and deep formats, scaled or not, on one thread or several); and
// rows exactly width x 3 bytes apart are written within their bytes in either direction, so a
// block of exactly the frame's size takes them.

namespace imbrica::test {
namespace {

struct RowsCase {
    const char* format;
    int sourceWidth, sourceHeight;
    int width, height;
    int threads;
};

void PrintTo(const RowsCase& c, std::ostream* os) {
    *os << c.format << " " << c.sourceWidth << "x" << c.sourceHeight << " to " << c.width << "x"
        << c.height << " on " << c.threads;
}

FramePointer RandomPicture(const RowsCase& c) {
    FramePointer picture(av_frame_alloc());
    picture->format = av_get_pix_fmt(c.format);
    picture->width = c.sourceWidth;
    picture->height = c.sourceHeight;
    EXPECT_EQ(av_frame_get_buffer(picture.get(), 0), 0);
    std::mt19937 random(uint32_t(c.sourceWidth * 131 + c.sourceHeight));
    for (AVBufferRef* buffer : picture->buf) {
        if (buffer) {
            for (size_t i = 0; i < buffer->size; ++i) {
                buffer->data[i] = uint8_t(random());
            }
        }
    }
    return picture;
}

class BgrRowsTest : public ::testing::TestWithParam<RowsCase> {
protected:
    void TearDown() override { SetFrameThreads(0); }
};

TEST_P(BgrRowsTest, BottomUpRowsAreTheTopDownRowsReversed) {
    const RowsCase& c = GetParam();
    SetFrameThreads(c.threads);
    const FramePointer picture = RandomPicture(c);
    const size_t rowBytes = size_t(c.width) * 3;
    const size_t frameBytes = rowBytes * size_t(c.height);
    constexpr size_t kGuard = 256;
    constexpr uint8_t kUntouched = 0xA5;

    std::vector<uint8_t> topDown(kGuard + frameBytes + kGuard, kUntouched);
    ASSERT_TRUE(
        WriteBgrRows(*picture, c.width, c.height, topDown.data() + kGuard, ptrdiff_t(rowBytes)));
    std::vector<uint8_t> bottomUp(kGuard + frameBytes + kGuard, kUntouched);
    uint8_t* topRow = bottomUp.data() + kGuard + frameBytes - rowBytes;
    ASSERT_TRUE(WriteBgrRows(*picture, c.width, c.height, topRow, -ptrdiff_t(rowBytes)));

    for (int y = 0; y < c.height; ++y) {
        ASSERT_EQ(std::memcmp(topDown.data() + kGuard + size_t(y) * rowBytes,
                              topRow - ptrdiff_t(y) * ptrdiff_t(rowBytes), rowBytes),
                  0)
            << "row " << y;
    }
    for (const std::vector<uint8_t>* block : {&topDown, &bottomUp}) {
        for (size_t i = 0; i < kGuard; ++i) {
            ASSERT_EQ((*block)[i], kUntouched) << "byte " << i << " before the rows";
            ASSERT_EQ((*block)[kGuard + frameBytes + i], kUntouched)
                << "byte " << i << " after the rows";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, BgrRowsTest,
    ::testing::Values(RowsCase{"bgr24", 7, 5, 7, 5, 1}, RowsCase{"bgr24", 7, 5, 7, 5, 4},
                      RowsCase{"bgr24", 1, 1, 1, 1, 1}, RowsCase{"rgb24", 33, 9, 33, 9, 4},
                      RowsCase{"bgra", 17, 8, 17, 8, 4}, RowsCase{"pal8", 5, 3, 5, 3, 1},
                      RowsCase{"gray", 67, 33, 67, 33, 4}, RowsCase{"yuv420p", 67, 33, 67, 33, 4},
                      RowsCase{"yuvj420p", 16, 9, 16, 9, 1}, RowsCase{"yuv422p", 5, 3, 5, 3, 1},
                      RowsCase{"nv12", 64, 48, 64, 48, 4},
                      RowsCase{"yuv420p10le", 33, 17, 33, 17, 4}, RowsCase{"gbrp", 9, 9, 9, 9, 1},
                      RowsCase{"rgb48le", 5, 5, 5, 5, 1}, RowsCase{"yuv420p", 7, 9, 10, 19, 4},
                      RowsCase{"bgr24", 3, 2, 7, 2, 1}, RowsCase{"bgr24", 641, 97, 641, 97, 4}));

}  // namespace
}  // namespace imbrica::test
