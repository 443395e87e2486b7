// SPDX-License-Identifier: GPL-3.0-or-later
// Picture N of a clip reached by way of its nearest earlier key frame is the N-th picture the
// sequential decode from the start gives, for clips with several key frames, with and without
// B-frames, and for one whose packets do not tell every picture's place (the decode then starts
// from the beginning).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include "frame/VideoFrames.h"
#include "support/RunCli.h"

namespace imbrica::test {
namespace {

struct Clip {
    const char* name;
    std::vector<std::string> codec;
    bool seeks;  // the packets give every picture's place, so a key frame is sought
};

void PrintTo(const Clip& clip, std::ostream* out) {
    *out << clip.name;
}

// 23 pictures of FFmpeg's moving test pattern, a key frame every 5.
std::string MakeClip(const TempDir& dir, const Clip& clip) {
    std::vector<std::string> args{
        "-nostdin", "-v",    "error", "-y",
        "-f",       "lavfi", "-i",    "testsrc=size=32x24:rate=10:duration=2.3"};
    args.insert(args.end(), clip.codec.begin(), clip.codec.end());
    args.push_back(dir.File(clip.name));
    const CliResult made = RunProgram("ffmpeg", args);
    EXPECT_EQ(made.exitCode, 0) << "ffmpeg made no " << clip.name << ": " << made.err;
    return dir.File(clip.name);
}

std::string Bytes(const AVFrame* picture) {
    if (!picture) {
        return {};
    }
    const auto format = AVPixelFormat(picture->format);
    std::string bytes(size_t(av_image_get_buffer_size(format, picture->width, picture->height, 1)),
                      '\0');
    av_image_copy_to_buffer(reinterpret_cast<uint8_t*>(bytes.data()), int(bytes.size()),
                            picture->data, picture->linesize, format, picture->width,
                            picture->height, 1);
    return bytes;
}

class KeyFrameSeekTest : public ::testing::TestWithParam<Clip> {};

TEST_P(KeyFrameSeekTest, EveryPictureIsTheSequentialOne) {
    TempDir dir;
    const std::string path = MakeClip(dir, GetParam());
    std::vector<std::string> sequential;
    {
        CVideoFrames frames;
        ASSERT_TRUE(frames.Open(path));
        while (const AVFrame* picture = frames.Next()) {
            sequential.push_back(Bytes(picture));
        }
    }
    const int64_t count = int64_t(sequential.size());
    ASSERT_EQ(count, 23);
    for (int64_t n = 0; n < count; ++n) {
        CVideoFrames frames;
        ASSERT_TRUE(frames.Open(path));
        EXPECT_EQ(Bytes(frames.At(n)), sequential[size_t(n)]) << "picture " << n;
        EXPECT_EQ(frames.Index(), n);
        if (GetParam().seeks && n == count - 1) {
            // From the key frame at 20, not from the start.
            EXPECT_LE(frames.Decoded(), 6) << "the last picture was decoded from the start";
        }
    }

    // One reader moved about: back (to the start again), forward past key frames, then on by
    // one, and past the end, where the count is what is left.
    CVideoFrames frames;
    ASSERT_TRUE(frames.Open(path));
    for (const int64_t n : {7, 3, 18, 19, 10, 22}) {
        EXPECT_EQ(Bytes(frames.At(n)), sequential[size_t(n)]) << "picture " << n;
        EXPECT_EQ(frames.Index(), n);
    }
    EXPECT_EQ(frames.At(count), nullptr);
    EXPECT_EQ(frames.Index() + 1, count);
    EXPECT_EQ(frames.At(-1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, KeyFrameSeekTest,
    ::testing::Values(Clip{"x264.mp4",
                           {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "5", "-keyint_min", "5",
                            "-sc_threshold", "0", "-bf", "2"},
                           true},
                      Clip{"mpeg4.mkv", {"-c:v", "mpeg4", "-g", "5", "-bf", "2"}, true},
                      Clip{"mpeg4.avi", {"-c:v", "mpeg4", "-g", "5", "-bf", "0"}, true},
                      // B-frames in AVI: the packets state no presentation times.
                      Clip{"packed.avi", {"-c:v", "mpeg4", "-g", "5", "-bf", "2"}, false}),
    [](const ::testing::TestParamInfo<Clip>& info) {
        std::string name = info.param.name;
        name[name.find('.')] = '_';
        return name;
    });

}  // namespace
}  // namespace imbrica::test
