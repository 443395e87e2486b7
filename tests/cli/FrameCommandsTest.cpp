// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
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
    const std::string input =
        std::string(IMBRICA_TEST_DATA) + "/upright/exif_orientation_6_32x24.jpg";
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

// info reads a still's size from its header where it states it, and must give the size the
// frame has when the picture is decoded: every still fixture, upright and as stored, against
// the frame render writes.
TEST(InfoSizeTest, StillsGiveTheSizeOfTheDecodedFrame) {
    const std::string data = IMBRICA_TEST_DATA;
    int compared = 0;
    for (const std::string folder : {data, data + "/upright"}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".jpg" && extension != ".png" && extension != ".bmp" &&
                extension != ".ppm") {
                continue;
            }
            const std::string input = entry.path().string();
            for (const std::vector<std::string>& options :
                 {std::vector<std::string>{}, {"--stored-orientation"}}) {
                TempDir dir;
                std::vector<std::string> render{"render", input, dir.File("frame.ppm")};
                render.insert(render.end(), options.begin(), options.end());
                if (RunCli(render).exitCode != 0) {
                    continue;  // no frame to compare with
                }
                const std::string ppm = ReadFile(dir.File("frame.ppm"));
                std::vector<std::string> info{"info", input};
                info.insert(info.end(), options.begin(), options.end());
                const CliResult result = RunCli(info);
                EXPECT_EQ(result.out, ppm.substr(3, ppm.find('\n', 3) - 3) + "\n")
                    << input << " " << ::testing::PrintToString(options);
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 20);
}

// Nothing past the header is read: a picture whose data is cut short still has its size, and
// a large one costs a small part of its bytes.
TEST(InfoSizeTest, ReadsTheHeaderAloneOfAStill) {
    const CliResult truncated =
        RunCli({"info", std::string(IMBRICA_TEST_DATA) + "/truncated_inside_image_data.png"});
    EXPECT_EQ(truncated.exitCode, 0) << truncated.err;
    EXPECT_EQ(truncated.out, "4001 2999\n");

    TempDir dir;
    const std::string large = dir.File("large.ppm");
    WritePpm(large, 2000, 1500, GradientFrame(2000, 1500));
    const CliResult result = RunCli({"info", large, "--double", "--crop", "0,0,4000,100"});
    EXPECT_EQ(result.out, "4000 100\n") << result.err;
    if (result.bytesRead < 0) {
        GTEST_SKIP() << "the system does not tell the bytes a process read";
    }
    EXPECT_LT(result.bytesRead, 2 * 1024 * 1024) << "of a 9 MB picture";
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
