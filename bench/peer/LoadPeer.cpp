// SPDX-License-Identifier: GPL-3.0-or-later
// load-jpeg: CFrameSource::Load of a JPEG of the photograph at 4000 x 3000 beside libavcodec
// decoding the same file and libswscale converting it to packed BGR with the scaler flags the
// load uses, into a fresh buffer. double: "x 2" of the 4000 x 3000 frame beside a memcpy of
// the enlarged frame's 144 MB into a fresh block with the same huge-page advice.

#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "bench/BenchJpeg.h"
#include "bench/peer/PeerBench.h"
#include "frame/Allocate.h"
#include "frame/FfmpegPicture.h"
#include "frame/FrameThreads.h"

namespace imbrica::peer {
namespace {

constexpr size_t kFrameBytes = kPixels * 3;
constexpr size_t kDoubledBytes = kFrameBytes * 4;

const std::string& PhotoJpeg() {
    static const std::string path = [] {
        av_log_set_level(AV_LOG_QUIET);
        return Photo().empty()
                   ? std::string()
                   : bench::WriteBenchJpeg("photo_4000x3000.jpg", Photo(), kWidth, kHeight, 0);
    }();
    return path;
}

// The peer's load: open by name, decode the one picture on `threads` threads, convert it.
bool DecodeToBgr(const std::string& path, int threads, uint8_t* bgr) {
    return bench::DecodeFirstPicture(path, threads, [&](const AVFrame& frame) {
        SwsContext* scaler = sws_alloc_context();
        av_opt_set_int(scaler, "srcw", frame.width, 0);
        av_opt_set_int(scaler, "srch", frame.height, 0);
        av_opt_set_int(scaler, "src_format", frame.format, 0);
        av_opt_set_int(scaler, "dstw", kWidth, 0);
        av_opt_set_int(scaler, "dsth", kHeight, 0);
        av_opt_set_int(scaler, "dst_format", AV_PIX_FMT_BGR24, 0);
        av_opt_set_int(scaler, "sws_flags", BgrScalerFlags(), 0);
        av_opt_set_int(scaler, "threads", threads, 0);
        uint8_t* target[4] = {bgr, nullptr, nullptr, nullptr};
        const int stride[4] = {kWidth * 3, 0, 0, 0};
        const bool scaled = sws_init_context(scaler, nullptr, nullptr) >= 0 &&
                            sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, target,
                                      stride) == kHeight;
        sws_freeContext(scaler);
        return scaled;
    });
}

const int kLoadJpeg = RegisterPair(
    "load-jpeg",
    []() -> Body {
        const std::string& path = PhotoJpeg();
        if (path.empty()) {
            return {};
        }
        auto services = std::make_shared<BenchServices>();
        auto source = std::make_shared<CFrameSource>(*services);
        return [path, services, source] {
            source->Load(path);
            benchmark::DoNotOptimize(source->Pixels());
        };
    },
    []() -> Body {
        const std::string& path = PhotoJpeg();
        if (path.empty()) {
            return {};
        }
        const int threads = FrameThreads();
        return [path, threads] {
            // Each load has a frame of its own.
            std::unique_ptr<uint8_t[]> bgr(new uint8_t[kFrameBytes + 64]);
            DecodeToBgr(path, threads, bgr.get());
            benchmark::DoNotOptimize(bgr.get());
        };
    });

// "x 2" replaces the frame it doubles, so each iteration starts from a fresh copy of the photo
// (untimed) and the doubled frame it leaves is released untimed too; the peer's block likewise.
void RegisterDouble() {
    for (int threads : ThreadCounts()) {
        const std::string suffix = "/double/4000x3000/threads:" + std::to_string(threads);
        benchmark::RegisterBenchmark(
            ("Imbrica" + suffix).c_str(),
            [threads](benchmark::State& state) {
                UseThreads(threads);
                BenchServices services;
                CFrameSource source(services);
                for (auto _ : state) {
                    state.PauseTiming();
                    source.ReplacePixels(nullptr, 0, 0);
                    std::unique_ptr<uint8_t[]> frame = AllocateBytes(kFrameBytes);
                    std::memcpy(frame.get(), Photo().data(), kFrameBytes);
                    source.ReplacePixels(std::move(frame), kWidth, kHeight);
                    state.ResumeTiming();
                    source.DoubleSize();
                    benchmark::DoNotOptimize(source.Pixels());
                }
                UseThreads(0);
            })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Peer" + suffix).c_str(),
                                     [threads](benchmark::State& state) {
                                         UseThreads(threads);
                                         const std::vector<uint8_t> doubled(kDoubledBytes, 1);
                                         std::unique_ptr<uint8_t[]> target;
                                         for (auto _ : state) {
                                             state.PauseTiming();
                                             target.reset();
                                             state.ResumeTiming();
                                             target = AllocateBytes(kDoubledBytes);
                                             std::memcpy(target.get(), doubled.data(),
                                                         kDoubledBytes);
                                             benchmark::DoNotOptimize(target.get());
                                             benchmark::ClobberMemory();
                                         }
                                         UseThreads(0);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

const int kDouble = (RegisterDouble(), 0);

}  // namespace
}  // namespace imbrica::peer
