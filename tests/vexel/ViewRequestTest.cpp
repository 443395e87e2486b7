// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "vexel/VexelEngine.h"

namespace imbrica::test {
namespace {

// Checks that one general request entry agrees with the engine's specific calls, for five kinds of
// view. Each table row pairs a request with a lambda that makes the specific call, plus two flags
// for the expected image. The test runs that call on one engine and copies its bytes, then runs
// the request on a second engine and compares pixels, buffer address and grey flag. It goes on to
// recompute and finally take the buffer, in that order, because each step uses what the one before
// left in the engine.
constexpr int32_t kWidth = 7;
constexpr int32_t kHeight = 5;

// A fixed seed makes the bytes the same on each run, so a failure can be reproduced; the cast
// keeps the low eight bits of each 32-bit draw.
std::vector<uint8_t> RandomBytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) {
        b = uint8_t(random());
    }
    return bytes;
}

// Null becomes an empty vector, so a buffer that was not filled can be told from one that was.
std::vector<uint8_t> BytesOf(const uint8_t* pixels, size_t count) {
    return pixels ? std::vector<uint8_t>(pixels, pixels + count) : std::vector<uint8_t>();
}

struct ViewCase {
    const char* name;
    ViewRequest request;
    // The same view through the engine's own calls, and the buffer that shows it.
    Status (*build)(CVexelEngine&, const uint8_t*, const ViewRequest&);
    bool grey;
    bool shiftUnion;
};

const BlockParams kGrid{2, 3, 1, 0};

// Index 2 is row 3 counted from one. The request keeps the raw pointer, so the plane must outlive
// it; the table therefore holds an empty request, replaced once the fixture's plane exists.
NewVexelRequest NewVexelOver(const uint8_t* plane) {
    NewVexelRequest request;
    request.selection.pixels[2] = plane;
    request.selection.ranges[2] = RangeOfRow(100, 40);
    request.bins = 8;
    request.mode = NewVexelMode::Upper;
    return request;
}

class ViewRequestTest : public ::testing::TestWithParam<ViewCase> {
protected:
    const std::vector<uint8_t> frame = RandomBytes(size_t(kWidth) * kHeight * 3, 1);
    const std::vector<uint8_t> plane = RandomBytes(size_t(kWidth) * kHeight, 2);
};

// The one entry gives the bytes of the engine's own call, shows the buffer that call fills
// (the shift union for all shifts), and hands that buffer over.
TEST_P(ViewRequestTest, BuildViewShowsWhatTheEnginesOwnCallComputes) {
    const ViewCase& c = GetParam();
    // The new vexel reads the plane as row 3.
    const ViewRequest request = std::holds_alternative<NewVexelRequest>(c.request)
                                    ? ViewRequest{NewVexelOver(plane.data())}
                                    : c.request;
    const bool rgb = std::holds_alternative<RgbMosaicRequest>(c.request);
    const uint8_t* source = rgb ? frame.data() : plane.data();
    // With 7 x 5 pixels this is 105 bytes for RGB and 35 for a single plane.
    const size_t bytes = size_t(kWidth) * kHeight * (rgb ? 3 : 1);

    CVexelEngine own;
    ASSERT_TRUE(c.build(own, source, request).Ok());
    const std::vector<uint8_t> expected =
        BytesOf(c.shiftUnion ? own.GetShiftUnion() : own.GetResult(), bytes);
    // Two null buffers would both copy to empty vectors and compare equal below, so stop here.
    ASSERT_FALSE(expected.empty());

    CVexelEngine engine;
    const ViewImage image = engine.BuildView(source, kWidth, kHeight, request);
    ASSERT_TRUE(image.status.Ok());
    EXPECT_EQ(image.grey, c.grey);
    EXPECT_EQ(image.pixels, c.shiftUnion ? engine.GetShiftUnion() : engine.GetResult());
    EXPECT_EQ(BytesOf(image.pixels, bytes), expected);

    // No source or size is passed: the engine must still hold them from BuildView, and must refill
    // the same buffer.
    const ViewImage again = engine.RecomputeView(request);
    EXPECT_EQ(again.pixels, image.pixels);
    EXPECT_EQ(BytesOf(again.pixels, bytes), expected);

    // Comes last because taking the buffer leaves the getter null. The address stays the same as
    // ownership moves.
    const std::unique_ptr<uint8_t[]> taken = engine.TakeViewImage(image);
    EXPECT_EQ(taken.get(), image.pixels);
    EXPECT_EQ(c.shiftUnion ? engine.GetShiftUnion() : engine.GetResult(), nullptr);
    EXPECT_EQ(engine.TakeViewImage(ViewImage{}), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Views, ViewRequestTest,
    ::testing::Values(
        ViewCase{"RgbMosaic", RgbMosaicRequest{{kGrid, kMedian}},
                 [](CVexelEngine& e, const uint8_t* p, const ViewRequest& r) {
                     return e.BuildRgbMosaic(p, kWidth, kHeight,
                                             std::get<RgbMosaicRequest>(r).mosaic);
                 },
                 false, false},
        ViewCase{"Mosaic", MosaicRequest{kGrid, kMax},
                 [](CVexelEngine& e, const uint8_t* p, const ViewRequest& r) {
                     return e.BuildMosaic(p, kWidth, kHeight, std::get<MosaicRequest>(r));
                 },
                 true, false},
        ViewCase{"Approximation", ApproximationRequest{kGrid, 90, Approximation::Border, false},
                 [](CVexelEngine& e, const uint8_t* p, const ViewRequest& r) {
                     return e.BuildApproximation(p, kWidth, kHeight,
                                                 std::get<ApproximationRequest>(r));
                 },
                 true, false},
        ViewCase{"AllShifts", ApproximationRequest{kGrid, 90, Approximation::Upper, true},
                 [](CVexelEngine& e, const uint8_t* p, const ViewRequest& r) {
                     return e.BuildApproximation(p, kWidth, kHeight,
                                                 std::get<ApproximationRequest>(r));
                 },
                 true, true},
        ViewCase{"NewVexel", NewVexelRequest{},
                 [](CVexelEngine& e, const uint8_t*, const ViewRequest& r) {
                     // The source pointer goes unused here, since the request already carries the
                     // plane.
                     return e.BeginNewVexel(kWidth, kHeight, std::get<NewVexelRequest>(r));
                 },
                 true, false}),
    [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace imbrica::test
