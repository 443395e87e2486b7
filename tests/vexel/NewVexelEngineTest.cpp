// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NewVexelTestHost.h"
#include "vexel/EntropyImage.h"

namespace imbrica {
namespace {

using test::NewVexelTestEngine;
using test::NewVexelTestHost;
using test::ResultOf;

// A 16 x 16 image holding every value once: pixel i has the value i.
std::vector<uint8_t> Gradient() {
    std::vector<uint8_t> image(256);
    for (int i = 0; i < 256; ++i) {
        image[size_t(i)] = uint8_t(i);
    }
    return image;
}

// 0 where first <= value <= last, 255 elsewhere, over the gradient.
std::vector<uint8_t> BlackFor(int first, int last) {
    // Both ends are inclusive, unlike nHigh in the engine's ranges.
    std::vector<uint8_t> expected(256);
    for (int v = 0; v < 256; ++v) {
        expected[size_t(v)] = v >= first && v <= last ? 0 : 255;
    }
    return expected;
}

class NewVexelEngineTest : public testing::Test {
protected:
    void SetUp() override { engine.Attach(&host); }

    std::vector<uint8_t> gradient = Gradient();
    // The host is declared before the engine so that it is destroyed after it; the engine is
    // attached to it for the whole test.
    NewVexelTestHost host;
    NewVexelTestEngine engine;
};

TEST_F(NewVexelEngineTest, NoRowPickedGivesAllBlack) {
    engine.BeginNewVexel(16, 16);
    EXPECT_EQ(ResultOf(engine), std::vector<uint8_t>(256, 0));
    EXPECT_TRUE(host.services.messages.empty());
}

TEST_F(NewVexelEngineTest, WidthZeroRowMakesEverythingWhite) {
    host.Pick(1, gradient.data(), 100, 128);
    // Row 1 accepts a wide range, but width 0 gives the empty range 101 to 100, and one rejecting
    // row is enough for white.
    host.Pick(2, gradient.data(), 100, 0);
    engine.BeginNewVexel(16, 16);
    EXPECT_EQ(ResultOf(engine), std::vector<uint8_t>(256, 255));
}

// centre and width describe the range before snapping; first and last are the black values
// expected after it, both inclusive.
struct ModeCase {
    const char* name;
    NewVexelMode mode;
    int32_t bins;
    int32_t centre;
    int32_t width;
    int first;
    int last;
};

class NewVexelFixedBinTest : public NewVexelEngineTest,
                             public testing::WithParamInterface<ModeCase> {};

TEST_P(NewVexelFixedBinTest, BlackOverTheSnappedRange) {
    const ModeCase& c = GetParam();
    host.bins = c.bins;
    host.mode = c.mode;
    host.Pick(6, gradient.data(), c.centre, c.width);
    engine.BeginNewVexel(16, 16);
    EXPECT_EQ(ResultOf(engine), BlackFor(c.first, c.last));
    // The gradient holds each value once, so pixel counts equal value counts: 4 to 15 means 12
    // pixels inside and 244 outside.
    EXPECT_EQ(engine.GetNewVexelMeasures().inside, c.last - c.first + 1);
    EXPECT_EQ(engine.GetNewVexelMeasures().outside, 256 - (c.last - c.first + 1));
    EXPECT_TRUE(host.services.messages.empty());
}

// Centre 9 and width 4 give the range 6 to 13, with 13 excluded. Upper widens it to whole bins of
// four values, 4 to 16; Lower shrinks it to 8 to 12; Decision leaves it alone. So the last black
// values are 15, 11 and 12.
INSTANTIATE_TEST_SUITE_P(
    Rows, NewVexelFixedBinTest,
    testing::Values(ModeCase{"B4_upper", NewVexelMode::Upper, 4, 9, 4, 4, 15},
                    ModeCase{"B4_lower", NewVexelMode::Lower, 4, 9, 4, 8, 11},
                    ModeCase{"B4_decision", NewVexelMode::Decision, 4, 9, 4, 6, 12},
                    // Bin value 1: Upper adds the value nHigh; Lower keeps the range.
                    ModeCase{"B1_upper", NewVexelMode::Upper, 1, 100, 3, 97, 103},
                    ModeCase{"B1_lower", NewVexelMode::Lower, 1, 100, 3, 97, 102},
                    ModeCase{"B1_decision", NewVexelMode::Decision, 1, 100, 3, 97, 102},
                    // A negative nLow stays at or below 0 and is treated like 0.
                    ModeCase{"negative_low_upper", NewVexelMode::Upper, 4, 2, 7, 0, 11},
                    ModeCase{"negative_low_lower", NewVexelMode::Lower, 4, 2, 7, 0, 7}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(NewVexelEngineTest, EveryPickedRowMustAcceptAPixel) {
    std::vector<uint8_t> reversed(256);
    // Row 9 sees the mirrored picture: its values 61 to 139 lie at pixels 255 - 139 = 116 to 255 -
    // 61 = 194. The overlap with row 1 is 116 to 139.
    for (int i = 0; i < 256; ++i) {
        reversed[size_t(i)] = uint8_t(255 - i);
    }
    host.Pick(1, gradient.data(), 100, 40);  // 61 to 139
    host.Pick(9, reversed.data(), 100, 40);  // pixels 116 to 194
    engine.BeginNewVexel(16, 16);
    EXPECT_EQ(ResultOf(engine), BlackFor(116, 139));
}

TEST_F(NewVexelEngineTest, NoModeCheckedKeepsThePreviousImage) {
    host.Pick(1, gradient.data(), 100, 2);
    engine.BeginNewVexel(16, 16);
    const std::vector<uint8_t> before = ResultOf(engine);
    host.mode = NewVexelMode::None;
    // The range moves from 99 to 101 down to 29 to 31, so a computation that ran despite the
    // missing mode would change the image and fail the last check.
    host.Pick(1, gradient.data(), 30, 2);
    engine.ComputeNewVexel();
    EXPECT_EQ(host.services.Texts(),
              std::vector<std::string>{"Not even one box for new vexel checked!"});
    EXPECT_EQ(ResultOf(engine), before);
}

TEST_F(NewVexelEngineTest, KMeansSnappingUsesTheRowsBins) {
    // Bins [0, 40], [41, 90], [91, 255] for row 4, B = 3; range 50 to 100 (centre 75, width 26).
    BinSet bins{std::make_unique<int32_t[]>(3), std::make_unique<int32_t[]>(3)};
    const int32_t low[3] = {0, 41, 91};
    const int32_t high[3] = {40, 90, 255};
    for (int j = 0; j < 3; ++j) {
        bins.pLow[size_t(j)] = low[j];
        bins.pHigh[size_t(j)] = high[j];
    }
    host.bins = 3;
    host.Pick(4, gradient.data(), 75, 26);
    // K-means is still off for this first computation. The bins are stored before it is switched
    // on, so the next ComputeNewVexel finds them.
    engine.BeginNewVexel(16, 16);
    engine.StoreBins(3, 4, bins);
    host.kmeans = true;

    // The low end 50 lies in the bin 41 to 90 and the high end in 91 to 255. Upper moves outwards
    // to 41 and 255; Lower moves inwards to the next bin's low 91 and the previous bin's high 90,
    // which leaves nothing.
    host.mode = NewVexelMode::Upper;
    engine.ComputeNewVexel();
    EXPECT_EQ(ResultOf(engine), BlackFor(41, 254));  // nHigh 255 is exclusive
    host.mode = NewVexelMode::Lower;
    engine.ComputeNewVexel();
    EXPECT_EQ(ResultOf(engine), std::vector<uint8_t>(256, 255));  // nLow 91, nHigh 90
    host.mode = NewVexelMode::Decision;
    engine.ComputeNewVexel();
    EXPECT_EQ(ResultOf(engine), BlackFor(50, 100));
    EXPECT_TRUE(host.services.messages.empty());
}

TEST_F(NewVexelEngineTest, EntropyReplacesTheDecisionImage) {
    // Left half of every row inside the range, right half outside.
    std::vector<uint8_t> halves(8 * 6);
    for (size_t i = 0; i < halves.size(); ++i) {
        halves[i] = i % 8 < 4 ? 10 : 200;
    }
    // Centre 10 and width 1 accept the value 10 alone, so the four left columns of six rows, 24
    // pixels, are inside.
    host.Pick(2, halves.data(), 10, 1);
    host.entropy = true;
    engine.BeginNewVexel(8, 6);
    std::vector<uint8_t> expected(halves.size(), 255);
    // Only columns 3 and 4 lie next to the edge between the halves, so just they differ from 255.
    // The first and last rows stay 255 even there.
    for (int y = 1; y < 5; ++y) {
        expected[size_t(y * 8 + 3)] = 21;
        expected[size_t(y * 8 + 4)] = 21;
    }
    EXPECT_EQ(ResultOf(engine), expected);
    // The measures count the decision image the entropy image was made from.
    EXPECT_EQ(engine.GetNewVexelMeasures().inside, 24);
    EXPECT_EQ(engine.GetNewVexelMeasures().outside, 24);
}

TEST_F(NewVexelEngineTest, NothingIsComputedWithoutAResult) {
    // BeginNewVexel was not called, so the computation has to return quietly, with neither a
    // result nor a message.
    engine.ComputeNewVexel();  // never entered: no result buffer
    EXPECT_EQ(engine.GetResult(), nullptr);
    EXPECT_TRUE(host.services.messages.empty());
}

}  // namespace
}  // namespace imbrica
