// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "BlockTestEngine.h"

namespace imbrica::test {
namespace {

// A computation for the other kind of result buffer (24-bit after an 8-bit preparation, or the
// reverse) must leave the buffer alone instead of writing past its end or misreading it.
TEST(ResultKindTest, ComputationsForTheOtherBufferKindDoNothing) {
    BlockTestEngine host(6, 5);
    const std::vector<uint8_t> grey(30, 7);
    host.BuildMosaic(grey.data(), 6, 5);
    const std::vector<uint8_t> afterGrey = host.Result(1);
    host.ComputeRgbMosaic();  // would write 90 bytes into a 30-byte buffer
    EXPECT_EQ(host.Result(1), afterGrey);

    const std::vector<uint8_t> colour(90, 9);
    host.BuildRgbMosaic(colour.data(), 6, 5);
    const std::vector<uint8_t> afterColour = host.Result(3);
    host.ComputeMosaic();
    host.Approximate(Approximation::Upper);
    host.Approximate(Approximation::Lower);
    host.Approximate(Approximation::Border);
    EXPECT_EQ(host.Result(3), afterColour);
}

}  // namespace
}  // namespace imbrica::test
