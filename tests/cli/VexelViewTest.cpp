// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RunCli.h"
#include "tests/vexel/PlainVexel.h"

namespace imbrica::test {
namespace {

// The 6 x 5 source of the worked examples, rows top first.
const std::vector<uint8_t> kValues = {10,  200, 30,  40,  50,  60,  31,  40,  90, 100,
                                      110, 120, 1,   2,   130, 140, 150, 160, 2,  2,
                                      170, 180, 190, 200, 7,   8,   9,   11,  12, 13};
// The product must equal the 30 entries of kValues. Pixel (y, x) sits at index y * 6 + x, so row
// 2, column 3 is entry 15, the value 140.
constexpr int kWidth = 6, kHeight = 5;

std::string Header(const char* magic) {
    // For "P5" this gives "P5\n6 5\n255\n". The tests compare whole files, so the writer must
    // produce exactly these separators and no header comment.
    return std::string(magic) + "\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) +
           "\n255\n";
}

std::string Pgm(const std::vector<uint8_t>& grey) {
    // Building the string from iterators keeps zero bytes, which the black blocks of the threshold
    // views contain; a C string would end at the first one.
    return Header("P5") + std::string(grey.begin(), grey.end());
}

// The source with each listed 2 x 2 block (top, left, value) filled: the strips outside every
// block show the source itself.
std::vector<uint8_t> WithBlocks(const std::vector<std::vector<int>>& blocks) {
    std::vector<uint8_t> image = kValues;
    for (const std::vector<int>& b : blocks) {
        for (int y = b[0]; y < b[0] + 2; ++y) {
            for (int x = b[1]; x < b[1] + 2; ++x) {
                // The block (2, 2, 155) covers rows 2 and 3, columns 2 and 3, which are the
                // indices 14, 15, 20 and 21.
                image[size_t(y * kWidth + x)] = uint8_t(b[2]);
            }
        }
    }
    return image;
}

class VexelViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Grey pixels: the HSI intensity (B + G + R) / 3 is the value itself. The colour frame
        // has different channels: blue v, green 255 - v, red v / 2.
        std::vector<uint8_t> grey;
        std::vector<uint8_t> colour;
        for (uint8_t v : kValues) {
            grey.insert(grey.end(), {v, v, v});
            // Three different channels expose a swapped order: 200 becomes blue 200, green 55, red
            // 100.
            colour.insert(colour.end(), {v, uint8_t(255 - v), uint8_t(v / 2)});
        }
        WritePpm(greyInput, kWidth, kHeight, grey);
        WritePpm(colourInput, kWidth, kHeight, colour);
        m_colourFrame = colour;
        // Every worked example reads these files: a decoder that cannot, fails them all here.
        const CliResult info = RunCli({"info", greyInput});
        // A fatal failure in SetUp keeps the test body from running, so an unreadable input shows
        // up here and not as a wrong picture.
        ASSERT_EQ(info.exitCode, 0) << info.err;
        ASSERT_EQ(info.out, "6 5\n");
    }

    std::string Render(const std::string& input, std::vector<std::string> options,
                       const std::string& name = "out.pgm") {
        const std::string output = dir.File(name);
        std::vector<std::string> args = {"render", input, output};
        args.insert(args.end(), options.begin(), options.end());
        const CliResult result = RunCli(args);
        // This has to be EXPECT, since the ASSERT macros return without a value and Render returns
        // a string. After a failed run the file is still read, so the caller's comparison may fail
        // as well.
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return ReadFile(output);
    }

    // Must stay declared before the two paths: members are initialised in declaration order, and
    // both initialisers call dir.File.
    TempDir dir;
    std::string greyInput = dir.File("worked 6x5.ppm");
    std::string colourInput = dir.File("channels 6x5.ppm");
    std::vector<uint8_t> m_colourFrame;
};

struct ViewCase {
    const char* name;
    std::vector<std::string> options;
    // The whole picture, strips included. With threshold 100, a block is white in "upper" when its
    // smallest value reaches 100 and in "lower" when its largest does. The top left block (10 to
    // 200) is therefore black in one and white in the other, and "border" paints such a
    // disagreement black and agreement white.
    std::vector<uint8_t> expected;
};

// Adds the parameter through WithParamInterface because the fixture already derives from
// ::testing::Test; TestWithParam would bring in a second Test base.
class VexelViewWorked : public VexelViewTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(VexelViewWorked, WritesTheWorkedExampleAsGreyPgm) {
    EXPECT_EQ(Render(greyInput, GetParam().options), Pgm(GetParam().expected));
}

// Blocks are 2 x 2 unless an option says otherwise, and one is expected only where it ends before
// the last row and column: columns 4 and 5 stay source although a third block would fit. Averages
// drop the fraction: 10 + 200 + 31 + 40 = 281 gives 70, and 1 + 2 + 2 + 2 = 7 gives 1. The median
// of four is the mean of the middle two, also cut: 31 and 40 give 35. With all shifts, pixels in
// no white block are black, even in the strips.
INSTANTIATE_TEST_SUITE_P(
    Views, VexelViewWorked,
    ::testing::Values(
        ViewCase{"mosaic_average",
                 {"--view", "mosaic", "--source", "intensity"},
                 WithBlocks({{0, 0, 70}, {0, 2, 65}, {2, 0, 1}, {2, 2, 155}})},
        ViewCase{"mosaic_min",
                 {"--view", "mosaic", "--source", "3", "--aggregate", "min"},
                 WithBlocks({{0, 0, 10}, {0, 2, 30}, {2, 0, 1}, {2, 2, 130}})},
        ViewCase{"mosaic_max",
                 {"--view", "mosaic", "--source", "3", "--aggregate", "max"},
                 WithBlocks({{0, 0, 200}, {0, 2, 100}, {2, 0, 2}, {2, 2, 180}})},
        ViewCase{"mosaic_median",
                 {"--view", "mosaic", "--source", "3", "--aggregate", "median"},
                 WithBlocks({{0, 0, 35}, {0, 2, 65}, {2, 0, 2}, {2, 2, 155}})},
        ViewCase{"mosaic_shifted",
                 {"--view", "mosaic", "--source", "3", "--shift-y", "1", "--shift-x", "1"},
                 WithBlocks({{1, 1, 65}, {1, 3, 125}})},
        ViewCase{"upper",
                 {"--view", "upper", "--source", "3", "--threshold", "100"},
                 WithBlocks({{0, 0, 0}, {0, 2, 0}, {2, 0, 0}, {2, 2, 255}})},
        ViewCase{"lower",
                 {"--view", "lower", "--source", "3", "--threshold", "100"},
                 WithBlocks({{0, 0, 255}, {0, 2, 255}, {2, 0, 0}, {2, 2, 255}})},
        ViewCase{"border",
                 {"--view", "border", "--source", "3", "--threshold", "100"},
                 WithBlocks({{0, 0, 0}, {0, 2, 0}, {2, 0, 255}, {2, 2, 255}})},
        ViewCase{"upper_all_shifts",
                 {"--view", "upper", "--source", "3", "--threshold", "100", "--all-shifts"},
                 {0,   0,   0, 0, 0, 0,   0,   0,   0, 255, 255, 0, 0, 0, 255,
                  255, 255, 0, 0, 0, 255, 255, 255, 0, 0,   0,   0, 0, 0, 0}},
        // 1 x 1 blocks at threshold 0: every pixel but the last row and column is white.
        ViewCase{"border_all_shifts_1x1",
                 {"--view", "border", "--source", "3", "--threshold", "0", "--block-height", "1",
                  "--block-width", "1", "--all-shifts"},
                 {255, 255, 255, 255, 255, 0,   255, 255, 255, 255, 255, 0, 255, 255, 255,
                  255, 255, 0,   255, 255, 255, 255, 255, 0,   0,   0,   0, 0,   0,   0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The colour mosaic aggregates each channel on its own and keeps the frame's channel order;
// the PPM holds red, green, blue.
TEST_F(VexelViewTest, RgbMosaicIsAColourPicture) {
    for (const char* aggregate : {"average", "min", "max", "median"}) {
        const int index = std::string(aggregate) == "average" ? 0
                          : std::string(aggregate) == "min"   ? 1
                          : std::string(aggregate) == "max"   ? 2
                                                              : 3;
        std::vector<uint8_t> expected = m_colourFrame;
        // The reference works on the frame in blue, green, red order. Its geometry {3, 2, 1, 0}
        // has to match the options below: block height 3, the default width 2, shift 1 down and 0
        // across. Because expected starts as a copy of the frame, pixels the reference leaves
        // alone keep their source colour.
        plain::Mosaic(m_colourFrame.data(), expected.data(), kWidth, kHeight, 3, {3, 2, 1, 0},
                      index);
        std::string ppm = Header("P6");
        for (size_t i = 0; i < expected.size(); i += 3) {
            ppm += {char(expected[i + 2]), char(expected[i + 1]), char(expected[i])};
        }
        EXPECT_EQ(Render(colourInput,
                         {"--view", "mosaic", "--aggregate", aggregate, "--block-height", "3",
                          "--shift-y", "1"},
                         "mosaic.ppm"),
                  ppm)
            << aggregate;
        // Naming the source "rgb" must give the same bytes as the run above without --source,
        // which pins it as the default for the mosaic.
        EXPECT_EQ(Render(colourInput,
                         {"--view", "mosaic", "--source", "rgb", "--aggregate", aggregate,
                          "--block-height", "3", "--shift-y", "1"},
                         "mosaic.ppm"),
                  ppm)
            << aggregate;
    }
}

TEST_F(VexelViewTest, RgbMosaicCannotBeWrittenAsPgm) {
    // Without --source the mosaic is a colour picture, so the .pgm name is refused even though
    // every pixel of this input is grey. Only the exit code and some error text are pinned, not
    // the wording.
    const CliResult result =
        RunCli({"render", greyInput, dir.File("mosaic.pgm"), "--view", "mosaic"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(result.err.empty());
}

}  // namespace
}  // namespace imbrica::test
