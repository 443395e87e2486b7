#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "PlainVexel.h"
#include "RecomputeFakeHost.h"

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

using test::BlockTestHost;
using test::RandomImage;

enum class Shows { Nothing, RgbMosaic, Mosaic, Upper, Lower, Border, UpperUnion, EmptyUnion };

struct DispatchCase {
    const char* name;
    bool rgb;  // prepared for the RGB mosaic, else for an attribute
    std::set<ViewCheck> checks;
    Shows shows;
};

constexpr int32_t kWidth = 29;
constexpr int32_t kHeight = 23;

// What the engine must show, computed by the plain algorithms from the buffer state before
// the call, with the parameters the host holds at the call.
std::vector<uint8_t> Expected(Shows shows, const std::vector<uint8_t>& source,
                              std::vector<uint8_t>& result, const BlockTestHost& host,
                              int32_t aggregate) {
    const plain::Grid grid{host.blockHeight, host.blockWidth, host.shiftY, host.shiftX};
    switch (shows) {
        case Shows::RgbMosaic:
            plain::Mosaic(source.data(), result.data(), kWidth, kHeight, 3, grid, aggregate);
            return result;
        case Shows::Mosaic:
            plain::Mosaic(source.data(), result.data(), kWidth, kHeight, 1, grid, aggregate);
            return result;
        case Shows::Upper:
        case Shows::Lower:
        case Shows::Border:
            plain::Approximate(source.data(), result.data(), kWidth, kHeight, grid, host.threshold,
                               shows == Shows::Upper   ? plain::Kind::Upper
                               : shows == Shows::Lower ? plain::Kind::Lower
                                                       : plain::Kind::Border);
            return result;
        case Shows::UpperUnion: {
            std::vector<uint8_t> shiftUnion(size_t(kWidth * kHeight), 0);
            plain::ShiftUnion(source.data(), result.data(), shiftUnion.data(), kWidth, kHeight,
                              host.blockHeight, host.blockWidth, host.threshold,
                              plain::Kind::Upper);
            return shiftUnion;
        }
        case Shows::EmptyUnion:
            return std::vector<uint8_t>(size_t(kWidth * kHeight), 0);
        case Shows::Nothing:
            break;
    }
    return {};
}

// Prepares the engine with one set of parameters, then changes every parameter on the host:
// the recompute must read them at the moment it runs.
void CheckDispatch(const DispatchCase& c, bool approximationOnly) {
    const std::vector<uint8_t> source = RandomImage(kWidth, kHeight, 3, 99);
    BlockTestHost host(kWidth, kHeight);
    EXPECT_EQ(host.resets, 1);  // Attach set the controls to their start state
    host.engine.SetAggregate(kMedian);
    if (c.rgb) {
        host.engine.BuildRgbMosaic(source.data(), kWidth, kHeight);
    } else {
        host.engine.BuildMosaic(source.data(), kWidth, kHeight);
    }
    const int bytesPerPixel = c.rgb ? 3 : 1;
    std::vector<uint8_t> result = host.Result(bytesPerPixel);
    const std::vector<uint8_t> before = result;
    host.blockHeight = 3;
    host.blockWidth = 4;
    host.shiftY = 2;
    host.shiftX = 1;
    host.threshold = 90;
    host.checked = c.checks;
    if (approximationOnly) {
        host.engine.RecomputeApproximation();
    } else {
        host.engine.Recompute();
    }
    const bool union_ = c.shows == Shows::UpperUnion || c.shows == Shows::EmptyUnion;
    EXPECT_EQ(host.allShiftsRuns, union_ ? 1 : 0);
    if (c.shows == Shows::Nothing) {
        EXPECT_TRUE(host.shown.empty());
        EXPECT_EQ(host.Result(bytesPerPixel), before);
        return;
    }
    const std::vector<uint8_t> expected = Expected(c.shows, source, result, host, kMedian);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].grey, c.shows != Shows::RgbMosaic);
    EXPECT_EQ(host.shown[0].pixels, expected);
    EXPECT_EQ(host.Result(bytesPerPixel), result);
    EXPECT_TRUE(host.services.messages.empty());
}

class RecomputeDispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(RecomputeDispatch, ComputesAndShowsWhatTheChecksSelect) {
    CheckDispatch(GetParam(), false);
}

using VC = ViewCheck;
INSTANTIATE_TEST_SUITE_P(
    Checks, RecomputeDispatch,
    ::testing::Values(
        DispatchCase{"rgb_mosaic", true, {VC::Vexel, VC::RgbImage}, Shows::RgbMosaic},
        DispatchCase{"rgb_before_approximations",
                     true,
                     {VC::Vexel, VC::RgbImage, VC::Upper, VC::AllShifts},
                     Shows::RgbMosaic},
        DispatchCase{"attribute_mosaic", false, {VC::Vexel}, Shows::Mosaic},
        DispatchCase{"upper", false, {VC::Vexel, VC::Upper}, Shows::Upper},
        DispatchCase{"lower", false, {VC::Vexel, VC::Lower}, Shows::Lower},
        DispatchCase{"border", false, {VC::Vexel, VC::Border}, Shows::Border},
        DispatchCase{"upper_before_lower_and_border",
                     false,
                     {VC::Vexel, VC::Upper, VC::Lower, VC::Border},
                     Shows::Upper},
        DispatchCase{
            "lower_before_border", false, {VC::Vexel, VC::Lower, VC::Border}, Shows::Lower},
        DispatchCase{"all_shifts", false, {VC::Vexel, VC::AllShifts, VC::Upper}, Shows::UpperUnion},
        DispatchCase{"all_shifts_without_approximation",
                     false,
                     {VC::Vexel, VC::AllShifts},
                     Shows::EmptyUnion},
        DispatchCase{"approximations_without_vexel",
                     false,
                     {VC::Upper, VC::AllShifts, VC::RgbImage},
                     Shows::Nothing},
        DispatchCase{"neither_vexel_nor_new_vexel", false, {}, Shows::Nothing}),
    [](const auto& info) { return std::string(info.param.name); });

class RecomputeApproximationDispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(RecomputeApproximationDispatch, ComputesAndShowsTheSelectedApproximation) {
    CheckDispatch(GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, RecomputeApproximationDispatch,
    ::testing::Values(
        DispatchCase{"all_shifts_first", false, {VC::AllShifts, VC::Upper}, Shows::UpperUnion},
        DispatchCase{"all_shifts_alone", false, {VC::AllShifts}, Shows::EmptyUnion},
        DispatchCase{"upper", false, {VC::Upper, VC::Border}, Shows::Upper},
        DispatchCase{"lower", false, {VC::Lower, VC::Border}, Shows::Lower},
        DispatchCase{"border", false, {VC::Border}, Shows::Border},
        DispatchCase{"none_selected", false, {VC::Vexel}, Shows::Nothing}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecomputeAggregate, SetAggregateStoresItAndRecomputes) {
    const std::vector<uint8_t> source = RandomImage(kWidth, kHeight, 1, 4);
    BlockTestHost host(kWidth, kHeight);
    host.engine.BuildMosaic(source.data(), kWidth, kHeight);
    host.checked = {VC::Vexel};
    host.engine.SetAggregate(kMax);
    EXPECT_EQ(host.engine.GetAggregate(), kMax);
    std::vector<uint8_t> expected = host.Result();
    plain::Mosaic(source.data(), expected.data(), kWidth, kHeight, 1, {2, 2, 0, 0}, kMax);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].pixels, expected);
}

// After a failed result allocation no slider movement computes or shows anything.
TEST(RecomputeFailures, NothingAfterAFailedAllocation) {
    const std::vector<uint8_t> source(64, 1);
    const std::set<ViewCheck> checkSets[] = {{VC::Vexel},
                                             {VC::Vexel, VC::RgbImage},
                                             {VC::Vexel, VC::Upper},
                                             {VC::Vexel, VC::Lower},
                                             {VC::Vexel, VC::Border},
                                             {VC::Border}};
    for (bool rgb : {false, true}) {
        BlockTestHost host(8, 8);
        host.engine.SetAggregate(kMedian);
        if (rgb) {
            host.engine.BuildRgbMosaic(source.data(), INT32_MAX, 1 << 17);
        } else {
            host.engine.BuildMosaic(source.data(), INT32_MAX, 1 << 17);
        }
        ASSERT_EQ(host.engine.GetResult(), nullptr);
        for (const std::set<ViewCheck>& checks : checkSets) {
            host.checked = checks;
            host.blockWidth = 3;
            host.engine.Recompute();
            host.engine.RecomputeApproximation();
            host.engine.SetAggregate(kAverage);
        }
        EXPECT_TRUE(host.shown.empty());
        EXPECT_EQ(host.services.Texts(), std::vector<std::string>{"Low memory!"});
    }
}

}  // namespace
}  // namespace imbrica
