// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Imbrica's computations beside the same work done by the libraries a user would otherwise
// reach for (OpenCV, FFmpeg), in one process on the same inputs. Every operation is registered
// twice per thread count, as Imbrica/<op>/4000x3000/threads:<n> and Peer/<op>/...; times and
// rates are of real time (the work runs on several threads, the main thread's CPU time counts
// one of them). bench/peer/peer_table.py turns the JSON into a table of ratios.

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/SamplePhoto.h"
#include "colour/AttributeSlots.h"
#include "colour/ConversionSettings.h"
#include "frame/FrameThreads.h"

namespace imbrica::peer {

inline constexpr int kWidth = 4000;
inline constexpr int kHeight = 3000;
inline constexpr size_t kPixels = size_t(kWidth) * kHeight;

// The thread counts every operation runs at: one, two, and every core the process may run on
// (its affinity mask: under taskset -c 0,1 that is two).
inline std::vector<int> ThreadCounts() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    const int all = sched_getaffinity(0, sizeof(mask), &mask) == 0
                        ? std::max(1, CPU_COUNT(&mask))
                        : int(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<int> counts{1};
    for (int n : {2, all}) {
        if (n <= all && n > counts.back()) {
            counts.push_back(n);
        }
    }
    return counts;
}

// Both sides get the same number of threads: Imbrica's shared pool (the calling thread
// included) and OpenCV's parallel back end.
inline void UseThreads(int threads) {
    SetConversionThreads(threads);
    SetFrameThreads(threads);
    cv::setNumThreads(threads);
}

// The sample photograph at 4000 x 3000, blue, green, red.
inline const std::vector<uint8_t>& Photo() {
    return SamplePhotoFrame(kWidth, kHeight);
}

// Uniform random bytes, 4000 x 3000 x channels: every colour equally likely, so the exact
// hues meet their hardest cases far more often than in a photograph.
inline const std::vector<uint8_t>& Noise(int channels) {
    static std::vector<uint8_t> noise[4];
    std::vector<uint8_t>& bytes = noise[channels];
    if (bytes.empty()) {
        bytes.resize(kPixels * size_t(channels));
        std::mt19937_64 random(20261222);
        for (size_t i = 0; i < bytes.size(); i += 8) {
            const uint64_t r = random();
            for (size_t k = 0; k < 8 && i + k < bytes.size(); ++k) {
                bytes[i + k] = uint8_t(r >> (8 * k));
            }
        }
    }
    return bytes;
}

// Attribute slot `slot` (1..9) of the sample photograph at 4000 x 3000.
inline const std::vector<uint8_t>& PhotoPlane(int slot) {
    static std::vector<uint8_t> planes[kAttributeSlotCount + 1];
    std::vector<uint8_t>& plane = planes[slot];
    if (plane.empty() && !Photo().empty()) {
        BenchServices services;
        AttributeSlots slots;
        CreateAttributeImages(Photo().data(), kWidth, kHeight, slots, nullptr, services);
        plane.assign(slots[size_t(slot - 1)].GetData(),
                     slots[size_t(slot - 1)].GetData() + kPixels);
    }
    return plane;
}

// A body times one iteration of the loop; it is set up once per benchmark run by `prepare`,
// which returns the body.
using Body = std::function<void()>;
using Prepare = std::function<Body()>;

// Registers Imbrica/<op>/4000x3000/threads:<n> and Peer/<op>/... for every thread count.
// Either may be empty (the other side is then registered alone).
inline int RegisterPair(const std::string& op, Prepare imbrica, Prepare peer) {
    for (int threads : ThreadCounts()) {
        const std::string suffix = "/" + op + "/4000x3000/threads:" + std::to_string(threads);
        for (int side = 0; side < 2; ++side) {
            Prepare prepare = side == 0 ? imbrica : peer;
            if (!prepare) {
                continue;
            }
            const std::string name = (side == 0 ? "Imbrica" : "Peer") + suffix;
            benchmark::RegisterBenchmark(
                name.c_str(),
                [prepare, threads](benchmark::State& state) {
                    UseThreads(threads);
                    const Body body = prepare();
                    if (!body) {
                        state.SkipWithError("input missing");
                        return;
                    }
                    for (auto _ : state) {
                        body();
                        benchmark::ClobberMemory();
                    }
                    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
                    UseThreads(0);
                })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();  // the work runs on several threads: the rate is per second of
                                  // real time
        }
    }
    return 0;
}

}  // namespace imbrica::peer
