// SPDX-License-Identifier: GPL-3.0-or-later
// "x 2" of a 4000 x 3000 frame (36 MB in, 144 MB out) beside a plain copy of the output size,
// with and without a fresh destination (the enlargement allocates its block every time, so
// the fresh copy is its fair baseline). The fresh block is allocated as the enlargement's is,
// with the same huge-page advice, so both pay the same page faults.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchServices.h"
#include "frame/Allocate.h"
#include "frame/FrameSource.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 3;
constexpr size_t kDoubledBytes = kFrameBytes * 4;

std::vector<uint8_t> Frame() {
    std::vector<uint8_t> pixels(kFrameBytes);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = uint8_t(i * 7 + i / 4093);
    }
    return pixels;
}

void BM_DoubleSize(benchmark::State& state) {
    imbrica::BenchServices services;
    imbrica::CFrameSource source(services, nullptr);
    const std::vector<uint8_t> frame = Frame();
    for (auto _ : state) {
        state.PauseTiming();
        auto pixels = std::make_unique<uint8_t[]>(kFrameBytes);
        std::memcpy(pixels.get(), frame.data(), kFrameBytes);
        source.ReplacePixels(std::move(pixels), kWidth, kHeight);
        state.ResumeTiming();
        source.DoubleSize();
        benchmark::DoNotOptimize(source.Pixels());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDoubledBytes));
}
BENCHMARK(BM_DoubleSize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyOutputSizeIntoFreshBlock(benchmark::State& state) {
    const std::vector<uint8_t> source(kDoubledBytes, 1);
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> target = imbrica::AllocateBytes(kDoubledBytes);
        std::memcpy(target.get(), source.data(), kDoubledBytes);
        benchmark::DoNotOptimize(target.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDoubledBytes));
}
BENCHMARK(BM_MemcpyOutputSizeIntoFreshBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyOutputSizeIntoWarmBlock(benchmark::State& state) {
    const std::vector<uint8_t> source(kDoubledBytes, 1);
    std::vector<uint8_t> target(kDoubledBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kDoubledBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDoubledBytes));
}
BENCHMARK(BM_MemcpyOutputSizeIntoWarmBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
