#pragma once

// A host for the block computations: the block size, shifts, threshold and check states as
// plain fields, an "All shifts" handler that does what the window's does (a zero-filled shift
// union, the engine's share, the union shown), and a record of every image shown.

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "support/FakeUserServices.h"
#include "vexel/VexelEngine.h"
#include "vexel/VexelHost.h"

namespace imbrica::test {

class BlockTestHost : public IVexelHost {
public:
    struct Shown {
        std::vector<uint8_t> pixels;
        bool grey;
    };

    // The frame size ShowImage copies; the engine is the one OnAllShifts drives.
    BlockTestHost(int32_t width, int32_t height) : width(width), height(height) {
        engine.Attach(this);
    }

    int32_t BlockHeight() const override { return blockHeight; }
    int32_t BlockWidth() const override { return blockWidth; }
    int32_t ShiftY() const override { return shiftY; }
    int32_t ShiftX() const override { return shiftX; }
    uint8_t Threshold() const override { return threshold; }
    int32_t Bins() const override { return 1; }
    bool IsChecked(ViewCheck check) const override { return checked.count(check) != 0; }
    void GetAttributeRanges(AttributeSelection& selection) const override {
        selection = AttributeSelection{};
    }

    void ShowImage(const uint8_t* pixels, bool grey) override {
        const size_t bytes = size_t(width) * size_t(height) * (grey ? 1 : 3);
        shown.push_back({std::vector<uint8_t>(pixels, pixels + bytes), grey});
    }

    void OnAllShifts() override {
        ++allShiftsRuns;
        if (!IsChecked(ViewCheck::AllShifts)) {
            engine.RecomputeApproximation();
            return;
        }
        std::vector<uint8_t> shiftUnion(size_t(width) * size_t(height), 0);
        engine.ComputeShiftUnion(shiftUnion.data());
        ShowImage(shiftUnion.data(), true);
    }

    void ResetVexelControls() override { ++resets; }
    void EnableVexelControls(bool) override {}
    std::unique_ptr<IProgress> OpenProgress(const std::string&) override { return nullptr; }
    IUserServices& Services() override { return services; }

    std::vector<uint8_t> Result(int bytesPerPixel = 1) const {
        const uint8_t* result = engine.GetResult();
        return std::vector<uint8_t>(
            result, result + size_t(width) * size_t(height) * size_t(bytesPerPixel));
    }

    int32_t width;
    int32_t height;
    int32_t blockHeight = 2;
    int32_t blockWidth = 2;
    int32_t shiftY = 0;
    int32_t shiftX = 0;
    uint8_t threshold = 128;
    std::set<ViewCheck> checked;
    std::vector<Shown> shown;
    int allShiftsRuns = 0;
    int resets = 0;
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
