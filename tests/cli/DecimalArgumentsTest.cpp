// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RunCli.h"

namespace imbrica::test {
namespace {

// A number with leading zeros means its decimal value, as written without them; the octal
// reading, where one exists, gives another result on the fixture, so the test sees the fault.
struct DecimalCase {
    const char* name;
    std::string withZeros;  // the command, "@in" for the fixture
    std::string plain;      // the same numbers without leading zeros
    std::string octal;      // the octal reading of withZeros, or "" when there is none
};

// Each case runs up to three command lines on one generated picture and compares their standard
// output, so a case needs a command that prints its result there.
class DecimalArgumentsTest : public ::testing::TestWithParam<DecimalCase> {
protected:
    void SetUp() override {
        // The remainder keeps each value within a grey byte: pixel (19, 13) gives 247 + 377 + 247
        // = 871, stored as 103. The x * y term makes the step along a row differ from row to row.
        WriteGreyPpm(input, 20, 14, [](int x, int y) { return (x * 13 + y * 29 + x * y) % 256; });
    }

    // Only a word that is exactly "@in" becomes the path, and this happens after the split, so the
    // path stays one argument whatever characters it holds.
    CliResult Run(const std::string& line) {
        std::vector<std::string> args;
        for (const std::string& word : Words(line)) {
            args.push_back(word == "@in" ? input : word);
        }
        return RunCliIntoPipe(args);
    }

    // Must stay declared before input, whose initializer calls dir.File; members are initialized
    // in declaration order.
    TempDir dir;
    std::string input = dir.File("gradient_20x14.ppm");
};

// The plain run has to succeed and print something first, otherwise two equal failures or two
// empty outputs would pass as agreement.
TEST_P(DecimalArgumentsTest, LeadingZerosKeepTheDecimalValue) {
    const DecimalCase& c = GetParam();
    const CliResult zeros = Run(c.withZeros), plain = Run(c.plain);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(zeros.exitCode, 0) << zeros.err;
    EXPECT_FALSE(plain.out.empty());
    EXPECT_EQ(zeros.out, plain.out);
    // The octal run must succeed too, since the output of a failed command would differ from the
    // plain one without proving anything about the fixture.
    if (!std::string(c.octal).empty()) {
        const CliResult octal = Run(c.octal);
        ASSERT_EQ(octal.exitCode, 0) << octal.err;
        EXPECT_NE(octal.out, plain.out) << "the fixture does not tell the readings apart";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalArgumentsTest,
    ::testing::Values(
        DecimalCase{"BlockSizeAndShifts",
                    "render @in - --format pgm --view mosaic --source 03 --block-height 010 "
                    "--block-width 07 --shift-y 02 --shift-x 00",
                    "render @in - --format pgm --view mosaic --source 3 --block-height 10 "
                    "--block-width 7 --shift-y 2 --shift-x 0",
                    "render @in - --format pgm --view mosaic --source 3 --block-height 8 "
                    "--block-width 7 --shift-y 2 --shift-x 0"},
        DecimalCase{"Threshold",
                    "render @in - --format pgm --view lower --source 3 --threshold 0100",
                    "render @in - --format pgm --view lower --source 3 --threshold 100",
                    "render @in - --format pgm --view lower --source 3 --threshold 64"},
        DecimalCase{"Bins", "bins @in --row 03 --bins 010", "bins @in --row 3 --bins 10",
                    "bins @in --row 3 --bins 8"},
        DecimalCase{"Row", "table @in - --format tab --row 03:0100:010",
                    "table @in - --format tab --row 3:100:10",
                    "table @in - --format tab --row 3:64:8"},
        DecimalCase{"Crop", "info @in --crop 01,02,010,011", "info @in --crop 1,2,10,11",
                    "info @in --crop 1,2,8,9"},
        DecimalCase{"Stats", "stats @in --source 03 --block-height 010 --threshold 0100",
                    "stats @in --source 3 --block-height 10 --threshold 100",
                    "stats @in --source 3 --block-height 8 --threshold 64"}),
    [](const auto& info) { return std::string(info.param.name); });

// --frame and the batch's --frames read decimal numbers as every other option does, and a
// number outside the range of picture indices is a usage error that names the range, never
// one clamped to it.
struct FrameNumberCase {
    const char* name;
    std::string line;  // "@in" for the fixture, "@dir" for an output folder
    int exitCode;
    std::string said;  // a part of the message
};

class FrameNumberTest : public ::testing::TestWithParam<FrameNumberCase> {};

TEST_P(FrameNumberTest, DecimalWithinTheRange) {
    const FrameNumberCase& c = GetParam();
    TempDir dir;
    const std::string input = dir.File("grey_4x3.ppm");
    WriteGreyPpm(input, 4, 3, [](int x, int y) { return x * 60 + y; });
    std::vector<std::string> args;
    for (const std::string& word : Words(c.line)) {
        args.push_back(word == "@in" ? input : word == "@dir" ? dir.File("out") : word);
    }
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_LT(r.err.size(), 300u) << "not a readable message: " << r.err;
}

const std::string kFrameRange = "frame must be 0 to 2147483647, got ";
const std::string kFramesRange =
    "decimal numbers with A and B 0 to 2147483647, B above A and STEP 1 to 2147483647";
const std::string kBatch = "batch --do stats --out-dir @dir --source 3 @in --frames ";

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameNumberTest,
    ::testing::Values(
        FrameNumberCase{"FrameZero", "info @in --frame 000", 0, ""},
        // A still has only frame 0: the message names the index as read.
        FrameNumberCase{"FrameLeadingZero", "info @in --frame 010", 1, "Frame 10 does not exist"},
        FrameNumberCase{"FrameHexadecimal", "info @in --frame 0x10", 2,
                        "--frame: expected a decimal integer, got 0x10"},
        FrameNumberCase{"FrameNegative", "info @in --frame -1", 2,
                        "--frame: " + kFrameRange + "-1"},
        FrameNumberCase{"FramePastTheRange", "info @in --frame 2147483648", 2, kFrameRange},
        FrameNumberCase{"FramePastEveryInteger", "info @in --frame 99999999999999999999999", 2,
                        kFrameRange},
        FrameNumberCase{"FramesHexadecimal", kBatch + "0x1:5", 2, kFramesRange + "; got \"0x1:5\""},
        FrameNumberCase{"FramesSigned", kBatch + "+1:5", 2, kFramesRange},
        FrameNumberCase{"FramesNegativeZero", kBatch + "-0:5", 2, kFramesRange},
        FrameNumberCase{"FramesEndPastTheRange", kBatch + "0:2147483648", 2, kFramesRange},
        FrameNumberCase{"FramesStartPastEveryInteger", kBatch + "99999999999999999999:", 2,
                        kFramesRange},
        FrameNumberCase{"FramesStepZero", kBatch + "0::0", 2, kFramesRange},
        FrameNumberCase{"FramesStepPastTheRange", kBatch + "0::2147483648", 2, kFramesRange},
        // Leading zeros are decimal here too; the still's one picture is done.
        FrameNumberCase{"FramesLeadingZeros", kBatch + "00:010:02", 0, "1 done"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file whose name starts with "-" is reached after "--".
TEST(DashNamedInputTest, FollowsTheDoubleDash) {
    TempDir dir;
    WriteGreyPpm(dir.File("-x.ppm"), 6, 4, [](int x, int y) { return x + y; });
    // Running inside the directory lets the bare name be passed; with the directory in front, the
    // argument would no longer start with a dash.
    const CliResult result = RunCliIn(dir.Path(), {"info", "--", "-x.ppm"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "6 4\n");
}

}  // namespace
}  // namespace imbrica::test
