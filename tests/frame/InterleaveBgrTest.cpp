// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "frame/InterleaveBgr.h"

// The shuffled interleave against the plain one, byte for byte, over widths that leave every
// tail length after the sixteen-pixel steps, random planes, and the bytes past the row untouched.

namespace imbrica {
namespace {

TEST(InterleaveBgrTest, ShuffledRowsAreThePlainRows) {
    std::mt19937 random(33);
    for (int32_t width : {0, 1, 2, 15, 16, 17, 31, 32, 33, 47, 48, 100, 451, 4000}) {
        SCOPED_TRACE(width);
        std::vector<uint8_t> planes(size_t(width) * 3 + 1);
        for (uint8_t& v : planes) {
            v = uint8_t(random());
        }
        const uint8_t* red = planes.data();
        const uint8_t* green = red + width;
        const uint8_t* blue = green + width;
        std::vector<uint8_t> plain(size_t(width) * 3 + 8, 0xA5), shuffled = plain;
        InterleaveBgrRowPlain(red, green, blue, plain.data(), width);
        InterleaveBgrRow(red, green, blue, shuffled.data(), width);
        EXPECT_EQ(shuffled, plain);
        for (int32_t x = 0; x < width; ++x) {
            ASSERT_EQ(plain[3 * size_t(x)], blue[x]);
            ASSERT_EQ(plain[3 * size_t(x) + 1], green[x]);
            ASSERT_EQ(plain[3 * size_t(x) + 2], red[x]);
        }
        for (size_t i = size_t(width) * 3; i < plain.size(); ++i) {
            ASSERT_EQ(shuffled[i], 0xA5);
        }
    }
}

}  // namespace
}  // namespace imbrica
