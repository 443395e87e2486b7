// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "vexel/NewVexelClassify.h"
#include "vexel/PickedRows.h"

namespace imbrica {
namespace {

// The classification as written: rows in order, the first picked row whose value lies outside
// its range makes the pixel 255.
std::vector<uint8_t> PlainClassify(const AttributeSelection& s, size_t n) {
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        out[i] = 0;
        for (int k = 0; k < kAttributeRowCount; ++k) {
            // A null pointer marks a row that is not picked; such a row can never reject a pixel.
            if (s.pixels[size_t(k)] == nullptr) {
                continue;
            }
            const int32_t v = s.pixels[size_t(k)][i];
            // nLow belongs to the range and nHigh does not, so a range with nHigh at or below nLow
            // rejects every value.
            if (v < s.ranges[size_t(k)].nLow || v >= s.ranges[size_t(k)].nHigh) {
                out[i] = 255;
                break;
            }
        }
    }
    return out;
}

// Rows 2 and 9 picked: their planes with the ranges the worked widths give (centre 100: width 1
// holds 99..100, width 2 holds 99..101); row 5's centre and width without its box count for
// nothing, and a picked row over a missing plane stays without one.
TEST(PickedRowsTest, SelectionHoldsThePickedRowsPlanesAndRanges) {
    uint8_t bytes[9] = {};
    AttributePlanes planes;
    for (size_t k = 0; k < planes.size(); ++k) {
        planes[k] = bytes + k;
    }
    PickedRows rows;
    rows.picked[1] = rows.picked[8] = true;
    rows.centre[1] = rows.centre[8] = 100;
    rows.width[1] = 1;
    rows.width[8] = 2;
    rows.centre[4] = 7;
    rows.width[4] = 3;
    const AttributeSelection selection = rows.SelectionOver(planes);
    EXPECT_EQ(selection.PickedCount(), 2);
    EXPECT_EQ(selection.pixels[1], bytes + 1);
    EXPECT_EQ(selection.pixels[8], bytes + 8);
    EXPECT_EQ(selection.pixels[4], nullptr);
    EXPECT_EQ(selection.ranges[1].nLow, 99);
    EXPECT_EQ(selection.ranges[1].nHigh, 101);
    EXPECT_EQ(selection.ranges[8].nLow, 99);
    EXPECT_EQ(selection.ranges[8].nHigh, 102);
    EXPECT_EQ(selection.ranges[4].nHigh, 0);

    planes[8] = nullptr;
    EXPECT_EQ(rows.SelectionOver(planes).pixels[8], nullptr);
}

TEST(NewVexelClassifyTest, MatchesRowOrderScanOnRandomRowsAndRanges) {
    std::mt19937 random(6);
    const size_t n = 10007;  // not a multiple of the chunk
    std::vector<std::vector<uint8_t>> images(kAttributeRowCount, std::vector<uint8_t>(n));
    for (auto& image : images) {
        for (uint8_t& v : image) {
            v = uint8_t(random());
        }
    }
    std::uniform_int_distribution<int32_t> centre(0, 255);
    std::uniform_int_distribution<int32_t> width(0, 128);
    for (int trial = 0; trial < 300; ++trial) {
        AttributeSelection s;
        for (int k = 0; k < kAttributeRowCount; ++k) {
            // About two of three rows are picked, which mixes null rows in at changing places.
            if (random() % 3 != 0) {
                s.pixels[size_t(k)] = images[size_t(k)].data();
                // Wide ranges keep some pixels black even with nine rows picked.
                s.ranges[size_t(k)] = trial % 2 == 0
                                          ? RangeOfRow(centre(random), width(random))
                                          : RangeOfRow(centre(random), int32_t(96 + random() % 33));
            }
        }
        // The prefill 7 is neither 0 nor 255, so a pixel the kernel skips shows up, above all in
        // the tail after the last full chunk.
        std::vector<uint8_t> out(n, 7);
        ClassifyNewVexel(s, n, out.data());
        ASSERT_EQ(out, PlainClassify(s, n)) << "trial " << trial;
    }
}

struct EdgeCase {
    const char* name;
    int32_t centre;
    int32_t width;
    // For the empty range the pair is -1 and -2: no v from 0 up is at or below -2, so the test
    // expects white everywhere.
    int firstInside;  // -1: no value is inside
    int lastInside;
};

class NewVexelRangeEdgeTest : public testing::TestWithParam<EdgeCase> {};

// One row over the 256 values: exactly the values of the range are black.
TEST_P(NewVexelRangeEdgeTest, BlackExactlyInsideTheRange) {
    const EdgeCase& c = GetParam();
    std::vector<uint8_t> values(256);
    for (int v = 0; v < 256; ++v) {
        values[size_t(v)] = uint8_t(v);
    }
    AttributeSelection s;
    // The other rows keep their null pointers, so row 4 alone decides.
    s.pixels[4] = values.data();
    s.ranges[4] = RangeOfRow(c.centre, c.width);
    std::vector<uint8_t> out(256);
    ClassifyNewVexel(s, 256, out.data());
    for (int v = 0; v < 256; ++v) {
        const bool inside = v >= c.firstInside && v <= c.lastInside;
        EXPECT_EQ(out[size_t(v)], inside ? 0 : 255) << "value " << v;
    }
}

// The range runs from centre - width + 1 up to, but not including, centre + width. Centre 3 and
// width 9 give -5 to 12, so 0 to 11 are black; centre 250 and width 20 give 231 to 270, cut off by
// the byte's limit at 255.
INSTANTIATE_TEST_SUITE_P(
    Rows, NewVexelRangeEdgeTest,
    testing::Values(EdgeCase{"centre127_width128_is_0_to_254", 127, 128, 0, 254},
                    EdgeCase{"centre128_width128_is_1_to_255", 128, 128, 1, 255},
                    EdgeCase{"width0_is_empty", 100, 0, -1, -2},
                    EdgeCase{"negative_low_counts_as_0", 3, 9, 0, 11},
                    EdgeCase{"high_above_255", 250, 20, 231, 255}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST(NewVexelClassifyTest, NoRowPickedGivesAllBlack) {
    AttributeSelection s;
    // The prefill 9 shows that black is really written when there is no row to test.
    std::vector<uint8_t> out(100, 9);
    ClassifyNewVexel(s, out.size(), out.data());
    EXPECT_EQ(out, std::vector<uint8_t>(100, 0));
}

TEST(NewVexelClassifyTest, EmptyRangeMakesEverythingWhite) {
    std::vector<uint8_t> inside(50, 100);
    AttributeSelection s;
    // Row 0 accepts the value 100, so the white result has to come from row 8, the last one: no
    // row may be skipped once an earlier one has accepted.
    s.pixels[0] = inside.data();
    s.ranges[0] = RangeOfRow(100, 128);
    s.pixels[8] = inside.data();
    s.ranges[8] = RangeOfRow(100, 0);
    std::vector<uint8_t> out(50, 0);
    ClassifyNewVexel(s, out.size(), out.data());
    EXPECT_EQ(out, std::vector<uint8_t>(50, 255));
}

}  // namespace
}  // namespace imbrica
