// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "PlainVexel.h"
#include "BlockTestEngine.h"

#if defined(__SANITIZE_ADDRESS__)
// The failure tests ask for more memory than any address space holds and expect a null
// answer; the address sanitizer aborts on such requests unless told to return null. Weak, so a
// program that sets its own options keeps them.
extern "C" __attribute__((weak)) const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}
#endif

namespace imbrica {
namespace {

using test::BlockTestEngine;
using test::RandomImage;

enum class Computes { RgbMosaic, Mosaic, Upper, Lower, Border, UpperUnion, BorderUnion };

struct RecomputeCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    Computes computes;
};

// With the 3 x 4 blocks and shifts 2 and 1 set below, block tops run 2, 5, ..., 17 and lefts 1, 5,
// ..., 21. A block at top 20 or left 25 would just fit, yet the strict bounds (t < 23 - 3, l < 29
// - 4) leave it out, so these sizes exercise that edge in both directions.
constexpr int32_t kWidth = 29;
constexpr int32_t kHeight = 23;

// Prepared with one set of parameters, recomputed in place with another: the recomputation
// follows the request it is given, over the buffer the preparation left.
class RecomputeInPlace : public ::testing::TestWithParam<RecomputeCase> {};

TEST_P(RecomputeInPlace, FollowsTheRequestOfTheCall) {
    const Computes computes = GetParam().computes;
    const bool rgb = computes == Computes::RgbMosaic;
    const std::vector<uint8_t> source = RandomImage(kWidth, kHeight, rgb ? 3 : 1, 99);
    BlockTestEngine host(kWidth, kHeight);
    host.aggregate = kMedian;
    rgb ? host.BuildRgbMosaic(source.data(), kWidth, kHeight)
        : host.BuildMosaic(source.data(), kWidth, kHeight);
    // The plain functions write only inside whole blocks, so expected has to begin as the prepared
    // result: in the single-grid cases rows 0, 1 and 20 to 22 and columns 0 and 25 to 28 keep the
    // preparation's values.
    std::vector<uint8_t> expected = host.Result(rgb ? 3 : 1);
    host.blockHeight = 3;
    host.blockWidth = 4;
    host.shiftY = 2;
    host.shiftX = 1;
    host.threshold = 90;
    // Differs from the preparation's median. It also goes to plain::Mosaic as a number, where 2
    // selects the maximum, so the two numberings must agree.
    host.aggregate = kMax;
    const plain::Grid grid{host.blockHeight, host.blockWidth, host.shiftY, host.shiftX};
    // plain::ShiftUnion only sets pixels to 255 and clears none, so its buffer must start at zero.
    std::vector<uint8_t> expectedUnion(size_t(kWidth * kHeight), 0);
    switch (computes) {
        case Computes::RgbMosaic:
            host.ComputeRgbMosaic();
            plain::Mosaic(source.data(), expected.data(), kWidth, kHeight, 3, grid, kMax);
            break;
        case Computes::Mosaic:
            host.ComputeMosaic();
            plain::Mosaic(source.data(), expected.data(), kWidth, kHeight, 1, grid, kMax);
            break;
        case Computes::Upper:
        case Computes::Lower:
        case Computes::Border: {
            const Approximation kind = computes == Computes::Upper   ? Approximation::Upper
                                       : computes == Computes::Lower ? Approximation::Lower
                                                                     : Approximation::Border;
            host.Approximate(kind);
            // The cast goes by value, so Approximation must number Upper, Lower and Border as
            // plain::Kind does.
            plain::Approximate(source.data(), expected.data(), kWidth, kHeight, grid,
                               host.threshold, plain::Kind(int(kind)));
            break;
        }
        case Computes::UpperUnion:
        case Computes::BorderUnion: {
            const bool upper = computes == Computes::UpperUnion;
            host.Approximate(upper ? Approximation::Upper : Approximation::Border, true);
            // Takes no shift: it runs through all 3 x 4 = 12 of them itself. expected ends up as
            // the successive shifts left it, and the check after the switch compares that too.
            plain::ShiftUnion(source.data(), expected.data(), expectedUnion.data(), kWidth,
                              kHeight, host.blockHeight, host.blockWidth, host.threshold,
                              upper ? plain::Kind::Upper : plain::Kind::Border);
            EXPECT_EQ(host.ShiftUnion(), expectedUnion);
            break;
        }
    }
    EXPECT_EQ(host.Result(rgb ? 3 : 1), expected);
    EXPECT_TRUE(host.services.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Requests, RecomputeInPlace,
                         ::testing::Values(RecomputeCase{"rgb_mosaic", Computes::RgbMosaic},
                                           RecomputeCase{"mosaic", Computes::Mosaic},
                                           RecomputeCase{"upper", Computes::Upper},
                                           RecomputeCase{"lower", Computes::Lower},
                                           RecomputeCase{"border", Computes::Border},
                                           RecomputeCase{"upper_union", Computes::UpperUnion},
                                           RecomputeCase{"border_union", Computes::BorderUnion}),
                         [](const auto& info) { return std::string(info.param.name); });

// After a failed result allocation no recomputation computes anything or fails again.
TEST(RecomputeFailures, NothingAfterAFailedAllocation) {
    // Only 64 bytes stand behind the huge sizes passed below, so the allocation has to fail before
    // any pixel is read: INT32_MAX x 2^17 is about 2.8 x 10^14 bytes for one channel.
    const std::vector<uint8_t> source(64, 1);
    for (bool rgb : {false, true}) {
        BlockTestEngine host(8, 8);
        host.aggregate = kMedian;
        rgb ? host.BuildRgbMosaic(source.data(), INT32_MAX, 1 << 17)
            : host.BuildMosaic(source.data(), INT32_MAX, 1 << 17);
        ASSERT_EQ(host.engine.GetResult(), nullptr);
        host.blockWidth = 3;
        host.ComputeMosaic();
        host.ComputeRgbMosaic();
        for (Approximation kind :
             {Approximation::Upper, Approximation::Lower, Approximation::Border}) {
            host.Approximate(kind);
            host.Approximate(kind, true);
        }
        EXPECT_EQ(host.engine.GetResult(), nullptr);
        EXPECT_EQ(host.engine.GetShiftUnion(), nullptr);
        // One message in total: the failed build accounts for it and the recomputations add none.
        // Each round has its own host, so messages do not carry over.
        EXPECT_EQ(host.services.Texts(), std::vector<std::string>{"Low memory!"});
    }
}

}  // namespace
}  // namespace imbrica
