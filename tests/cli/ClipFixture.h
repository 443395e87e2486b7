// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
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

// A 6-frame 32 x 24 MP4 clip whose track asks for a quarter turn: its track header's display
// matrix (16.16 fixed point, the last entry 2.30) is a = 0, b = 1, c = -1, d = 0.
inline std::string MakeTurnedClip(const TempDir& dir, const std::string& name) {
    const std::string clip = dir.File(name);
    const CliResult made =
        RunProgram("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                              "testsrc=size=32x24:rate=10:duration=0.6", "-c:v", "mpeg4", clip});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    std::string bytes = ReadFile(clip);
    const size_t at = bytes.find("tkhd");
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos) {
        return clip;
    }
    const size_t matrix = at + 8 + (bytes[at + 4] == 0 ? 20 : 32) + 16;
    const int32_t values[9] = {0, 1 << 16, 0, -(1 << 16), 0, 0, 0, 0, 1 << 30};
    for (int i = 0; i < 9; ++i) {
        for (int k = 0; k < 4; ++k) {
            bytes[matrix + 4 * i + k] = char(uint32_t(values[i]) >> (24 - 8 * k));
        }
    }
    std::ofstream(clip, std::ios::binary) << bytes;
    return clip;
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
