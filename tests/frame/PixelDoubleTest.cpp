// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/PixelDouble.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "frame/FrameThreads.h"

namespace imbrica {
namespace {

// Every width up to several shuffled groups of eight pixels and their remainders, on one
// thread and on several: each output pixel is its source pixel, and nothing is written past
// the doubled frame.
TEST(PixelDoubleTest, EveryWidthMapsEachPixelToItsTwoByTwoBlock) {
    std::mt19937 random(7);
    for (const int threads : {1, 3}) {
        SetFrameThreads(threads);
        SetRowRangeGrain(1);
        for (int32_t width = 1; width <= 41; ++width) {
            for (const int32_t height : {1, 2, 5}) {
                std::vector<uint8_t> in(size_t(3) * width * height);
                for (uint8_t& byte : in) {
                    byte = uint8_t(random());
                }
                const size_t outBytes = size_t(12) * width * height;
                std::vector<uint8_t> out(outBytes + 16, 0xA5);
                DoublePixels(in.data(), width, height, out.data());
                for (int32_t y = 0; y < 2 * height; ++y) {
                    for (int32_t x = 0; x < 2 * width; ++x) {
                        ASSERT_EQ(0,
                                  std::memcmp(out.data() + 3 * (size_t(y) * 2 * width + x),
                                              in.data() + 3 * (size_t(y / 2) * width + x / 2), 3))
                            << "width " << width << ", height " << height << ", pixel " << x << ", "
                            << y << ", " << threads << " threads";
                    }
                }
                for (size_t k = outBytes; k < out.size(); ++k) {
                    ASSERT_EQ(out[k], 0xA5) << "byte " << k - outBytes << " past width " << width;
                }
            }
        }
    }
    SetFrameThreads(0);
    SetRowRangeGrain(0);
}

}  // namespace
}  // namespace imbrica
