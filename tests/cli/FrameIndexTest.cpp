// SPDX-License-Identifier: GPL-3.0-or-later
// Any picture of a clip: --frame N against FFmpeg's own select filter, and frame counts.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/cli/ClipFixture.h"

namespace imbrica::test {
namespace {

class FrameIndexTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() {
        dir = new TempDir;
        clip = new std::string(MakeClip(*dir, "clip.avi", "avi"));
    }
    static void TearDownTestSuite() {
        delete clip;
        delete dir;
    }
    static TempDir* dir;
    static std::string* clip;
};

TempDir* FrameIndexTest::dir = nullptr;
std::string* FrameIndexTest::clip = nullptr;

// The first picture, one decoded before a later one is shown (a B-frame neighbour), a key
// frame, the one after it, and the last.
TEST_P(FrameIndexTest, RenderGivesFfmpegsPicture) {
    const int n = GetParam();
    const std::string ours = dir->File("ours-" + std::to_string(n) + ".ppm");
    const CliResult rendered = RunCli({"render", *clip, ours, "--frame", std::to_string(n)});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
    const std::string expected = ReadFile(FfmpegFrame(*dir, *clip, n));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ReadFile(ours), expected) << "frame " << n;
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameIndexTest, ::testing::Values(0, 1, 2, 5, 6, 11));

// The table of frame 3 is the table of FFmpeg's frame 3 as a still.
TEST_F(FrameIndexTest, TableOfAFrameIsTheTableOfThatPicture) {
    const std::string still = FfmpegFrame(*dir, *clip, 3);
    const CliResult fromClip = RunCli({"table", *clip, dir->File("clip.tab"), "--frame", "3",
                                       "--row", "3:100:60", "--row", "7:50:50"});
    const CliResult fromStill =
        RunCli({"table", still, dir->File("still.tab"), "--row", "3:100:60", "--row", "7:50:50"});
    ASSERT_EQ(fromClip.exitCode, 0) << fromClip.err;
    ASSERT_EQ(fromStill.exitCode, 0) << fromStill.err;
    EXPECT_EQ(ReadFile(dir->File("clip.tab")), ReadFile(dir->File("still.tab")));
}

TEST_F(FrameIndexTest, PastTheLastFrameNamesTheCount) {
    const CliResult past = RunCli({"render", *clip, dir->File("past.ppm"), "--frame", "12"});
    EXPECT_EQ(past.exitCode, 1);
    EXPECT_NE(past.err.find("Frame 12 is past the end of the clip: it has 12 frames."),
              std::string::npos)
        << past.err;
    EXPECT_TRUE(ReadFile(dir->File("past.ppm")).empty());
}

TEST_F(FrameIndexTest, InfoPrintsTheFrameCount) {
    // The AVI states its count; an MPEG program stream does not, until it is counted.
    // Then the clip's rate and length as FFmpeg reads them (its own ffprobe says the same: a
    // program stream's length goes by the time stamps of its first and last packets).
    const CliResult stated = RunCli({"info", *clip});
    EXPECT_EQ(stated.out, "32 24 frames 12\nrate 10 duration 1.200\n") << stated.err;
    const std::string unstated = MakeClip(*dir, "clip.mpg", "mpg");
    const std::string timing = "rate 25 duration 0.200\n";
    EXPECT_EQ(RunCli({"info", unstated}).out, "32 24\n" + timing);
    EXPECT_EQ(RunCli({"info", unstated, "--count-frames"}).out, "32 24 frames 12\n" + timing);
    EXPECT_EQ(RunCli({"info", unstated, "--frame", "11"}).out, "32 24\n" + timing);
}

// A clip of several key frames (every 5) with B-frames, whose later pictures are reached by
// way of the key frame before them: on a key frame, just after one, and the last picture.
TEST(FrameIndexSeekTest, PicturesAfterKeyFramesAreFfmpegs) {
    TempDir dir;
    const std::string clip = dir.File("gops.mp4");
    ASSERT_EQ(RunProgram("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                    "testsrc=size=32x24:rate=10:duration=2.3", "-c:v", "libx264",
                                    "-pix_fmt", "yuv420p", "-g", "5", "-keyint_min", "5",
                                    "-sc_threshold", "0", "-bf", "2", clip})
                  .exitCode,
              0);
    for (const int n : {5, 6, 10, 11, 22}) {
        const std::string ours = dir.File("ours-" + std::to_string(n) + ".ppm");
        const CliResult rendered = RunCli({"render", clip, ours, "--frame", std::to_string(n)});
        ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
        const std::string expected = ReadFile(FfmpegFrame(dir, clip, n));
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(ReadFile(ours), expected) << "frame " << n;
    }
    const CliResult past = RunCli({"render", clip, dir.File("past.ppm"), "--frame", "23"});
    EXPECT_NE(past.err.find("it has 23 frames."), std::string::npos) << past.err;
}

// A clip whose track asks for a quarter turn: every frame is turned as the first is, as
// FFmpeg's tool turns them.
TEST(FrameIndexRotationTest, LaterFramesTurnLikeTheFirst) {
    TempDir dir;
    const std::string clip = MakeTurnedClip(dir, "turned.mp4");
    EXPECT_EQ(RunCli({"info", clip}).out, "24 32 frames 6\nrate 10 duration 0.600\n");
    const CliResult rendered = RunCli({"render", clip, dir.File("ours.ppm"), "--frame", "4"});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
    EXPECT_EQ(ReadFile(dir.File("ours.ppm")), ReadFile(FfmpegFrame(dir, clip, 4)));
    ASSERT_EQ(
        RunCli({"render", clip, dir.File("stored.ppm"), "--frame", "4", "--stored-orientation"})
            .exitCode,
        0);
    EXPECT_EQ(ReadFile(dir.File("stored.ppm")).substr(0, 9), "P6\n32 24\n");
}

}  // namespace
}  // namespace imbrica::test
