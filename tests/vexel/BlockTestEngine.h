// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The engine with the block parameters as plain fields: each call makes its request from them
// and turns its status into messages as the front ends do, recorded by the fake services.

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "frame/StatusMessages.h"
#include "support/FakeUserServices.h"
#include "vexel/VexelEngine.h"

namespace imbrica::test {

class BlockTestEngine {
public:
    BlockTestEngine(int32_t width, int32_t height) : width(width), height(height) {}

    BlockParams Block() const { return {blockHeight, blockWidth, shiftY, shiftX}; }
    MosaicRequest Mosaic() const { return {Block(), aggregate}; }
    ApproximationRequest Approximation(imbrica::Approximation kind, bool allShifts = false) const {
        return {Block(), threshold, kind, allShifts};
    }

    void BuildMosaic(const uint8_t* pixels, int32_t w, int32_t h) {
        Report(engine.BuildMosaic(pixels, w, h, Mosaic()));
    }
    void BuildRgbMosaic(const uint8_t* pixels, int32_t w, int32_t h) {
        Report(engine.BuildRgbMosaic(pixels, w, h, Mosaic()));
    }
    void ComputeMosaic() { Report(engine.ComputeMosaic(Mosaic())); }
    void ComputeRgbMosaic() { Report(engine.ComputeRgbMosaic(Mosaic())); }
    void Approximate(imbrica::Approximation kind, bool allShifts = false) {
        Report(engine.ComputeApproximation(Approximation(kind, allShifts)));
    }
    // The status as the user sees it; FatalLowMemory throws ProgramEnded.
    void Report(const Status& status) { ReportStatus(services, status); }

    std::vector<uint8_t> Result(int bytesPerPixel = 1) const {
        const uint8_t* result = engine.GetResult();
        return std::vector<uint8_t>(
            result, result + size_t(width) * size_t(height) * size_t(bytesPerPixel));
    }
    std::vector<uint8_t> ShiftUnion() const {
        const uint8_t* shiftUnion = engine.GetShiftUnion();
        return std::vector<uint8_t>(shiftUnion, shiftUnion + size_t(width) * size_t(height));
    }

    int32_t width;
    int32_t height;
    int32_t blockHeight = 2;
    int32_t blockWidth = 2;
    int32_t shiftY = 0;
    int32_t shiftX = 0;
    uint8_t threshold = 128;
    int32_t aggregate = kAverage;
    FakeUserServices services;
    CVexelEngine engine;
};

// width x height x channels random bytes from the seed; with few levels the values repeat
// (ties for the median, runs on both sides of a threshold).
inline std::vector<uint8_t> RandomImage(int32_t width, int32_t height, int channels, uint32_t seed,
                                        int levels = 256) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(0, levels - 1);
    std::vector<uint8_t> image(size_t(width) * size_t(height) * size_t(channels));
    const int step = 255 / std::max(1, levels - 1);
    for (uint8_t& v : image) {
        v = uint8_t(levels == 256 ? value(random) : value(random) * step);
    }
    return image;
}

// The 6 x 5 source of the worked examples, rows top first.
inline std::vector<uint8_t> WorkedSource() {
    return {10,  200, 30,  40, 50, 60,  31,  40,  90,  100, 110, 120, 1,  2,  130,
            140, 150, 160, 2,  2,  170, 180, 190, 200, 7,   8,   9,   11, 12, 13};
}

}  // namespace imbrica::test
