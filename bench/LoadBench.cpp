// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a 4000 x 3000 JPEG through CFrameSource::Load (safe open, first picture converted
// straight into the frame) beside FFmpeg's own decode of the same file into a raw buffer:
// decode alone, and decode plus the conversion to packed BGR with the same scaler settings
// into a fresh buffer; and HEIC and AVIF photos of that size beside libheif's own decode. The
// files are the sample photograph enlarged, encoded at start into a temporary folder with
// libavcodec's and libheif's encoders.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "bench/BenchHeif.h"
#include "bench/BenchJpeg.h"
#include "bench/BenchServices.h"
#include "bench/SamplePhoto.h"
#include "frame/Allocate.h"
#include "frame/FfmpegPicture.h"
#include "frame/FrameSource.h"
#include "frame/FrameThreads.h"
#include "frame/MediaDetector.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

const std::string& PhotoJpeg(int orientation);

// The photograph at 4000 x 3000 as a JPEG without orientation.
struct TestJpeg {
    const std::string& Path() const { return PhotoJpeg(0); }
};

const TestJpeg& Jpeg() {
    static TestJpeg jpeg;
    return jpeg;
}

void BM_LoadThroughFrameSource(benchmark::State& state) {
    imbrica::BenchServices services;
    imbrica::CFrameSource source(services);
    const std::string& path = Jpeg().Path();
    for (auto _ : state) {
        if (source.Load(path) != 1) {
            state.SkipWithError(("load failed: " + services.LastMessage()).c_str());
            break;
        }
        benchmark::DoNotOptimize(source.Pixels());
    }
}
BENCHMARK(BM_LoadThroughFrameSource)->Unit(benchmark::kMillisecond)->UseRealTime();

// FFmpeg on its own: open by name, decode the one picture; with convert, then into a
// packed BGR buffer of the picture's size.
void FfmpegDecode(benchmark::State& state, bool convert) {
    const std::string& path = Jpeg().Path();
    for (auto _ : state) {
        // Each decoded picture needs a buffer of its own, as each load does.
        std::unique_ptr<uint8_t[]> raw(new uint8_t[size_t(kWidth) * kHeight * 3]);
        const bool ok = imbrica::bench::DecodeFirstPicture(path, 1, [&](const AVFrame& frame) {
            if (!convert) {
                return true;
            }
            SwsContext* scaler = sws_getContext(
                frame.width, frame.height, AVPixelFormat(frame.format), kWidth, kHeight,
                AV_PIX_FMT_BGR24, imbrica::BgrScalerFlags(), nullptr, nullptr, nullptr);
            uint8_t* target[4] = {raw.get(), nullptr, nullptr, nullptr};
            const int stride[4] = {kWidth * 3, 0, 0, 0};
            const bool scaled = scaler && sws_scale(scaler, frame.data, frame.linesize, 0,
                                                    frame.height, target, stride) == kHeight;
            sws_freeContext(scaler);
            return scaled;
        });
        benchmark::DoNotOptimize(raw.get());
        if (!ok) {
            state.SkipWithError("FFmpeg decode failed");
            break;
        }
    }
}

void BM_FfmpegDecodeOnly(benchmark::State& state) {
    FfmpegDecode(state, false);
}
BENCHMARK(BM_FfmpegDecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegDecodeToBgrBuffer(benchmark::State& state) {
    FfmpegDecode(state, true);
}
BENCHMARK(BM_FfmpegDecodeToBgrBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The photograph at 4000 x 3000 as a JPEG stored upright (orientation 1) and stored turned
// (orientation 6, shown 90 degrees clockwise), loaded in the same run: the turn is one pass
// over the decoded planes, about one copy of the frame more. A plain copy of the frame's bytes
// into a fresh block stands beside them for scale.
const std::string& PhotoJpeg(int orientation) {
    static std::string paths[9];
    std::string& path = paths[orientation];
    if (path.empty()) {
        const std::vector<uint8_t>& photo = imbrica::SamplePhotoFrame(kWidth, kHeight);
        path = imbrica::bench::WriteBenchJpeg(
            "photo_orientation_" + std::to_string(orientation) + ".jpg", photo, kWidth, kHeight,
            orientation);
    }
    return path;
}

void BM_LoadPhotoJpegWithOrientation(benchmark::State& state) {
    const std::string& path = PhotoJpeg(int(state.range(0)));
    imbrica::BenchServices services;
    imbrica::CFrameSource source(services);
    for (auto _ : state) {
        if (path.empty() || source.Load(path) != 1) {
            state.SkipWithError(("load failed: " + services.LastMessage()).c_str());
            break;
        }
        benchmark::DoNotOptimize(source.Pixels());
    }
    state.counters["width"] = source.Width();
}
BENCHMARK(BM_LoadPhotoJpegWithOrientation)
    ->ArgName("orientation")
    ->Arg(1)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The bitmap a caller of the media detector asks for: header and rows bottom row first, in a
// fresh block of the byte count the size query reports, as a load through the detector's
// bitmap does. Beside BM_LoadThroughFrameSource, which converts into top-down rows.
void BM_BitmapBitsThroughDetector(benchmark::State& state) {
    const std::string& path = Jpeg().Path();
    std::unique_ptr<imbrica::IMediaDetector> detector = imbrica::CreateFfmpegMediaDetector();
    for (auto _ : state) {
        int64_t bytes = 0;
        if (!detector->PutFilename(path) || !detector->PutCurrentStream(0) ||
            !detector->GetBitmapBitsSize(0.0, kWidth, kHeight, bytes)) {
            state.SkipWithError("open failed");
            break;
        }
        std::unique_ptr<uint8_t[]> bitmap = imbrica::AllocateBytes(size_t(bytes));
        if (!detector->GetBitmapBits(0.0, bitmap.get(), bytes, kWidth, kHeight)) {
            state.SkipWithError("retrieval failed");
            break;
        }
        benchmark::DoNotOptimize(bitmap.get());
    }
}
BENCHMARK(BM_BitmapBitsThroughDetector)->Unit(benchmark::kMillisecond)->UseRealTime();

// The photograph at 4000 x 3000 as a HEIC (x265) and an AVIF (aom), 4:2:0, loaded through
// CFrameSource::Load beside libheif's own decode of the same file to interleaved RGB, on one
// thread (libheif decodes tiles on the calling thread, the frame's work runs there too) and
// on all the frame threads (libheif's tile threads as many).
const std::string& PhotoHeif(heif_compression_format format) {
    static std::string heic, avif;
    std::string& path = format == heif_compression_HEVC ? heic : avif;
    if (path.empty()) {
        path = imbrica::bench::WriteBenchHeif(
            format == heif_compression_HEVC ? "photo.heic" : "photo.avif",
            imbrica::SamplePhotoFrame(kWidth, kHeight), kWidth, kHeight, format, 80);
    }
    return path;
}

// range(0): 1 for one thread, 0 for all.
void LoadHeif(benchmark::State& state, heif_compression_format format) {
    const std::string& path = PhotoHeif(format);
    imbrica::SetFrameThreads(int(state.range(0)));
    imbrica::BenchServices services;
    imbrica::CFrameSource source(services);
    for (auto _ : state) {
        if (path.empty() || source.Load(path) != 1) {
            state.SkipWithError(("load failed: " + services.LastMessage()).c_str());
            break;
        }
        benchmark::DoNotOptimize(source.Pixels());
    }
    state.counters["threads"] = imbrica::FrameThreads();
    imbrica::SetFrameThreads(0);
}

void LibheifDecode(benchmark::State& state, heif_compression_format format) {
    const std::string& path = PhotoHeif(format);
    imbrica::SetFrameThreads(int(state.range(0)));
    const int threads = imbrica::FrameThreads() > 1 ? imbrica::FrameThreads() : 0;
    for (auto _ : state) {
        if (path.empty() || imbrica::bench::LibheifDecodeToRgb(path, threads) != kWidth) {
            state.SkipWithError("libheif decode failed");
            break;
        }
    }
    state.counters["threads"] = imbrica::FrameThreads();
    imbrica::SetFrameThreads(0);
}

void BM_LoadHeicThroughFrameSource(benchmark::State& state) {
    LoadHeif(state, heif_compression_HEVC);
}
void BM_LibheifDecodeHeicToRgb(benchmark::State& state) {
    LibheifDecode(state, heif_compression_HEVC);
}
void BM_LoadAvifThroughFrameSource(benchmark::State& state) {
    LoadHeif(state, heif_compression_AV1);
}
void BM_LibheifDecodeAvifToRgb(benchmark::State& state) {
    LibheifDecode(state, heif_compression_AV1);
}
BENCHMARK(BM_LoadHeicThroughFrameSource)
    ->ArgName("one_thread")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LibheifDecodeHeicToRgb)
    ->ArgName("one_thread")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LoadAvifThroughFrameSource)
    ->ArgName("one_thread")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LibheifDecodeAvifToRgb)
    ->ArgName("one_thread")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_CopyFrameIntoFreshBlock(benchmark::State& state) {
    const std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 3, 1);
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> copy = imbrica::AllocateBytes(frame.size());
        std::memcpy(copy.get(), frame.data(), frame.size());
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyFrameIntoFreshBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
