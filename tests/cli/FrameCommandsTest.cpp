// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FakeMediaDetector.h"
#include "support/RunCli.h"

namespace imbrica::test {
namespace {

// A 5 x 3 gradient picture written as PPM, the input of every case.
class FrameCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { WritePpm(input, 5, 3, GradientFrame(5, 3)); }

    TempDir dir;
    std::string input = dir.File("gradient 5x3.ppm");
};

struct InfoCase {
    const char* name;
    std::vector<std::string> options;
    int exitCode;
    const char* expected;  // stdout on success, a piece of stderr on failure
};

class InfoTest : public FrameCommandsTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(InfoTest, PrintsTheFrameSizeAfterTheFrameOptionsInOrder) {
    std::vector<std::string> args{"info", input};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    const CliResult result = RunCli(args);
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
    if (GetParam().exitCode == 0) {
        EXPECT_EQ(result.out, GetParam().expected);
    } else {
        EXPECT_NE(result.err.find(GetParam().expected), std::string::npos) << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InfoTest,
    ::testing::Values(InfoCase{"Plain", {}, 0, "5 3\n"},
                      InfoCase{"Doubled", {"--double"}, 0, "10 6\n"},
                      InfoCase{"DoubledTwice", {"--double", "--double"}, 0, "20 12\n"},
                      InfoCase{"CropCornersInAnyOrder", {"--crop", "4,2,1,0"}, 0, "3 2\n"},
                      InfoCase{"CropThenDouble", {"--crop", "0,0,3,3", "--double"}, 0, "6 6\n"},
                      InfoCase{"DoubleThenCrop", {"--double", "--crop", "0,0,3,3"}, 0, "3 3\n"},
                      InfoCase{
                          "CropBeyondTheFrame", {"--crop", "0,0,6,3"}, 1, "does not lie inside"},
                      InfoCase{"CropOfNothing", {"--crop", "2,0,2,3"}, 1, "does not lie inside"},
                      InfoCase{"CropNotFourNumbers", {"--crop", "1,2,3"}, 2, "--crop"},
                      InfoCase{"UnknownOption", {"--bogus"}, 2, "--bogus"}),
    [](const auto& info) { return std::string(info.param.name); });

// A JPEG stored 32 x 24 whose EXIF orientation 6 turns it 90 degrees: the frame options act on
// the turned frame, or with --stored-orientation on the picture as stored.
TEST(FrameOrientationTest, FrameOptionsActOnTheUprightFrame) {
    const std::string input = std::string(IMBRICA_TEST_DATA) + "/upright/exif_orientation_6_32x24.jpg";
    const struct {
        std::vector<std::string> options;
        const char* expected;
    } cases[] = {
        {{}, "24 32\n"},
        {{"--stored-orientation"}, "32 24\n"},
        {{"--crop", "0,0,20,30", "--double"}, "40 60\n"},
        {{"--double", "--stored-orientation"}, "64 48\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"info", input};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliResult result = RunCli(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, c.expected) << ::testing::PrintToString(c.options);
    }
    // The crop that fits only the turned frame is refused on the stored one.
    const CliResult stored = RunCli({"info", input, "--stored-orientation", "--crop", "0,0,20,30"});
    EXPECT_EQ(stored.exitCode, 1);
    EXPECT_NE(stored.err.find("does not lie inside the 32 x 24 frame"), std::string::npos)
        << stored.err;
}

TEST_F(FrameCommandsTest, RenderRgbWritesTheFrameAsPpm) {
    const std::string output = dir.File("frame.ppm");
    const CliResult result = RunCli({"render", input, output, "--crop", "1,1,3,3"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Frame pixel (x, y) is blue x, green y, red x + y; the PPM holds red, green, blue.
    const std::string expected = std::string("P6\n2 2\n255\n") + std::string{2, 1, 1} +
                                 std::string{3, 1, 2} + std::string{3, 2, 1} + std::string{4, 2, 2};
    EXPECT_EQ(ReadFile(output), expected);
}

TEST(CliTest, Version) {
    const CliResult version = RunCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("imbrica-cli 1.0.0\n", 0), 0u) << version.out;
    EXPECT_NE(version.out.find("\nLicense: GPL-3.0-or-later,"), std::string::npos) << version.out;
}

}  // namespace
}  // namespace imbrica::test
