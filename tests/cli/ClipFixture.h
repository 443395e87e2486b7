// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/RunCli.h"

namespace imbrica::test {

// A 12-frame 32 x 24 clip of FFmpeg's moving test pattern, encoded by FFmpeg's own tool with a
// key frame every 5 frames and B-frames, so that decoding order and presentation order differ.
// container: "avi" (which states its frame count) or "mpg" (which does not).
inline std::string MakeClip(const TempDir& dir, const std::string& name,
                            const std::string& container) {
    const std::string path = dir.File(name);
    const std::string rate = container == "mpg" ? "25" : "10";
    const CliResult made = RunProgram(
        "ffmpeg",
        {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
         "testsrc=size=32x24:rate=" + rate + ":duration=" + (rate == "25" ? "0.48" : "1.2"), "-c:v",
         container == "mpg" ? "mpeg1video" : "mpeg4", "-g", "5", "-bf", "2", path});
    EXPECT_EQ(made.exitCode, 0) << "ffmpeg (Debian's ffmpeg package) made no clip: " << made.err;
    return path;
}

// Frame n of the clip as FFmpeg's own tool selects it, converted as the loader converts
// pictures, as a binary PPM.
inline std::string FfmpegFrame(const TempDir& dir, const std::string& clip, int n) {
    const std::string path = dir.File("ffmpeg-frame-" + std::to_string(n) + ".ppm");
    const CliResult made =
        RunProgram("ffmpeg", {"-nostdin", "-v", "error", "-y", "-i", clip, "-vf",
                              "select=eq(n\\," + std::to_string(n) + ")", "-sws_flags",
                              "bilinear+accurate_rnd+full_chroma_int", "-frames:v", "1", "-f",
                              "image2", "-c:v", "ppm", path});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return path;
}

}  // namespace imbrica::test
