// SPDX-License-Identifier: GPL-3.0-or-later
// Picture N of a 20 s 1280 x 720 clip (500 pictures, a key frame every 50, B-frames), made with
// FFmpeg's tool when the benchmark starts: picture 0, and picture 480 reached by way of the key
// frame before it beside the sequential decode from the start that it replaces.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame/VideoFrames.h"

namespace {

constexpr int64_t kNearEnd = 480;

// The clip, made once and removed when the program ends.
struct MadeClip {
    std::string folder;
    std::string path;
    MadeClip() {
        char name[] = "/tmp/imbrica-seek-bench-XXXXXX";
        if (!mkdtemp(name)) {
            std::abort();
        }
        folder = name;
        path = folder + "/clip.mp4";
        const std::string command =
            "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25:duration=20 "
            "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 50 -bf 2 " + path;
        if (std::system(command.c_str()) != 0) {
            std::abort();
        }
    }
    ~MadeClip() {
        std::remove(path.c_str());
        std::remove(folder.c_str());
    }
};

const std::string& Clip() {
    static const MadeClip clip;
    return clip.path;
}

void Report(benchmark::State& state, const imbrica::CVideoFrames& frames) {
    state.counters["decoded"] = double(frames.Decoded());
}

// Picture 0 (argument 0) and picture 480 (argument 480), as --frame N reaches them.
void BM_PictureAt(benchmark::State& state) {
    Clip();
    for (auto _ : state) {
        imbrica::CVideoFrames frames;
        frames.Open(Clip());
        if (!frames.At(state.range(0))) {
            state.SkipWithError("no picture");
        }
        Report(state, frames);
    }
}
BENCHMARK(BM_PictureAt)->Arg(0)->Arg(kNearEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

// Picture 480 as it was reached before: decoding every picture from the start.
void BM_NearEndFromStart(benchmark::State& state) {
    Clip();
    for (auto _ : state) {
        imbrica::CVideoFrames frames;
        frames.Open(Clip());
        while (frames.Next() && frames.Index() < kNearEnd) {
        }
        Report(state, frames);
    }
}
BENCHMARK(BM_NearEndFromStart)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
