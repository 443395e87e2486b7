// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support/RunCli.h"

// A picture the decoder reports damaged fails the command, and the batch counts it as failed,
// unless --accept-damaged takes what could be decoded with a warning; an input that cannot be
// read says why on the line under the message.

namespace imbrica::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The sample photograph cut to its first 30000 bytes: the lower rows are missing.
std::string CutPhoto(const TempDir& dir) {
    const std::string path = dir.File("cut.jpg");
    std::ofstream(path, std::ios::binary) << ReadFile(IMBRICA_SAMPLE_PICTURE).substr(0, 30000);
    return path;
}

std::string DamageLine(const std::string& path) {
    return "The picture in " + path + " is damaged: ";
}

TEST(DamagedInputTest, IsRefusedWithExitCode1) {
    TempDir dir;
    const std::string cut = CutPhoto(dir);
    const CliResult r = RunCli({"stats", cut, "--source", "3"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, StartsWith("imbrica-cli: " + DamageLine(cut))) << r.err;
    EXPECT_THAT(r.err, HasSubstr("EOI missing"));
    EXPECT_TRUE(r.out.empty()) << r.out;
}

TEST(DamagedInputTest, AcceptDamagedWarnsAndGoesOn) {
    TempDir dir;
    const std::string cut = CutPhoto(dir);
    const CliResult r = RunCli({"stats", cut, "--source", "3", "--accept-damaged"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // One warning line, in the form every warning has.
    EXPECT_THAT(r.err, StartsWith("imbrica-cli: warning: " + DamageLine(cut))) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    // The picture has the whole photograph's size: what was cut is filled in by the decoder.
    const std::string whole = RunCli({"stats", IMBRICA_SAMPLE_PICTURE, "--source", "3"}).out;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), whole.substr(0, whole.find('\n')));
    EXPECT_NE(r.out, whole);
}

// A batch of stats over the inputs, with and without --accept-damaged: refused, the damaged
// picture is the one row of failures.tsv (its input and frame, the damage named); accepted, it
// is done like the others.
void ExpectBatchRefusesUnlessAccepted(const TempDir& dir, const std::vector<std::string>& inputs,
                                      const std::string& damaged, int frame) {
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "refused");
        const std::string out = dir.File(accept ? "accepted" : "refused");
        std::vector<std::string> args{"batch", "--do", "stats", "--out-dir", out, "--source", "3"};
        args.insert(args.end(), inputs.begin(), inputs.end());
        if (accept) {
            args.push_back("--accept-damaged");
        }
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, accept ? 0 : 1) << r.err;
        const std::string failures = ReadFile(out + "/failures.tsv");
        if (accept) {
            EXPECT_EQ(failures, "input\tframe\tmessage\n");
            EXPECT_THAT(ReadFile(out + "/stats.csv"), HasSubstr(damaged));
            // The damage taken is said once, naming the picture it was taken for.
            const std::string picture =
                damaged + (frame > 0 ? " frame " + std::to_string(frame) : std::string());
            EXPECT_THAT(r.err, HasSubstr("\nimbrica-cli: warning: " + picture + ": " +
                                         DamageLine(damaged)));
            EXPECT_EQ(r.err.find("warning:"), r.err.rfind("warning:")) << r.err;
        } else {
            EXPECT_THAT(failures, StartsWith("input\tframe\tmessage\n" + damaged + "\t" +
                                             std::to_string(frame) + "\t" + DamageLine(damaged)));
            EXPECT_EQ(std::count(failures.begin(), failures.end(), '\n'), 2) << failures;
        }
    }
}

TEST(DamagedInputTest, BatchListsItAmongTheFailuresUnlessAccepted) {
    TempDir dir;
    const std::string cut = CutPhoto(dir);
    ExpectBatchRefusesUnlessAccepted(dir, {std::string(IMBRICA_TEST_DATA) + "/png_5x3.png", cut},
                                     cut, 0);
}

// A 4-frame 64 x 48 all-intra MPEG-1 clip made by FFmpeg's own tool, picture 2 without its
// second slice: the decoder conceals it, and holds each picture back until the next one comes.
std::string ClipWithFrame2Damaged(const TempDir& dir) {
    const std::string whole = dir.File("whole.m1v");
    const CliResult made =
        RunProgram("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                              "testsrc=size=64x48:rate=25:duration=0.16", "-c:v", "mpeg1video",
                              "-g", "1", "-bf", "0", whole});
    EXPECT_EQ(made.exitCode, 0) << "ffmpeg (Debian's ffmpeg package) made no clip: " << made.err;
    std::string bytes = ReadFile(whole);
    size_t picture = std::string::npos;
    for (int i = 0; i <= 2; ++i) {
        picture = bytes.find(std::string("\0\0\1\0", 4), picture + 1);
    }
    const size_t second = bytes.find(std::string("\0\0\1\2", 4), picture);
    const size_t third = bytes.find(std::string("\0\0\1\3", 4), picture);
    EXPECT_TRUE(picture != std::string::npos && second < third && third != std::string::npos);
    if (second < third && third != std::string::npos) {
        bytes.erase(second, third - second);
    }
    const std::string path = dir.File("frame_2_missing_a_slice.m1v");
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(DamagedClipFrameTest, OnlyThatFrameIsRefused) {
    TempDir dir;
    const std::string clip = ClipWithFrame2Damaged(dir);
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        const std::string n = std::to_string(frame);
        const CliResult r = RunCli({"stats", clip, "--source", "3", "--frame", n});
        if (frame != 2) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.err, "");
            continue;
        }
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_THAT(r.err, StartsWith("imbrica-cli: " + DamageLine(clip) +
                                      "parts of it were "
                                      "concealed"));
        const CliResult accepted =
            RunCli({"stats", clip, "--source", "3", "--frame", n, "--accept-damaged"});
        EXPECT_EQ(accepted.exitCode, 0) << accepted.err;
        EXPECT_THAT(accepted.err, StartsWith("imbrica-cli: warning: " + DamageLine(clip)));
    }
}

// The batch's own walk through the clip leaves the damaged frame to the command.
TEST(DamagedClipFrameTest, BatchListsThatFrameAlone) {
    TempDir dir;
    const std::string clip = ClipWithFrame2Damaged(dir);
    ExpectBatchRefusesUnlessAccepted(dir, {"--frames", "0:4", clip}, clip, 2);
}

TEST(UnreadableInputTest, SaysPermissionDenied) {
    TempDir dir;
    const std::string path = dir.File("locked.png");
    std::ofstream(path, std::ios::binary)
        << ReadFile(std::string(IMBRICA_TEST_DATA) + "/png_5x3.png");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    // Root reads a file whatever its mode: it runs the command as nobody instead.
    CliResult r;
    if (geteuid() == 0) {
        ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
        r = RunProgram("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", IMBRICA_CLI,
                                   "info", path});
        if (r.exitCode == 127 || r.err.find("setpriv:") != std::string::npos) {
            GTEST_SKIP() << "running as root, and setpriv cannot drop to nobody: " << r.err;
        }
    } else {
        r = RunCli({"info", path});
    }
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "imbrica-cli: Couldn't load the file!\nPermission denied\n");
}

}  // namespace
}  // namespace imbrica::test
