// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "colour/AttributeImage.h"
#include "colour/AttributeSlots.h"
#include "colour/ConversionSettings.h"
#include "support/FakeUserServices.h"

namespace imbrica::test {

struct Rgb {
    int r, g, b;
};

// A frame of the colours in order, stored blue, green, red.
inline std::vector<uint8_t> FrameOf(const std::vector<Rgb>& colours) {
    std::vector<uint8_t> frame;
    for (const Rgb& c : colours) {
        frame.push_back(uint8_t(c.b));
        frame.push_back(uint8_t(c.g));
        frame.push_back(uint8_t(c.r));
    }
    return frame;
}

// Slot slotNumber (1..9) of the first pixelCount pixels, through CAttributeImage.
inline std::vector<uint8_t> Convert(int slotNumber, const uint8_t* frame, int32_t pixelCount,
                                    IProgress* progress = nullptr) {
    FakeUserServices services;
    CAttributeImage image;
    image.AllocateData(pixelCount, services);
    (image.*kAttributeSlotInfo[slotNumber - 1].compute)(frame, progress);
    return std::vector<uint8_t>(image.GetData(), image.GetData() + pixelCount);
}

// Sets the conversions' path and thread count for the lifetime of the object.
class ScopedConversionSettings {
public:
    ScopedConversionSettings(ConversionPath path, int threads) {
        SetConversionPath(path);
        SetConversionThreads(threads);
    }
    ~ScopedConversionSettings() {
        SetConversionPath(ConversionPath::Auto);
        SetConversionThreads(0);
    }
    ScopedConversionSettings(const ScopedConversionSettings&) = delete;
    ScopedConversionSettings& operator=(const ScopedConversionSettings&) = delete;
};

// The paths and thread counts every fast-path test runs under.
struct PathCase {
    const char* name;
    ConversionPath path;
    int threads;  // 0: every core
};

inline const std::vector<PathCase>& AllPathCases() {
    static const std::vector<PathCase> cases = {
        {"Plain", ConversionPath::Plain, 1},      {"Portable", ConversionPath::Portable, 1},
        {"Avx2", ConversionPath::Avx2, 1},        {"PortableThreads", ConversionPath::Portable, 0},
        {"Avx2Threads", ConversionPath::Avx2, 0}, {"Avx2ThreeThreads", ConversionPath::Avx2, 3},
        {"Avx512", ConversionPath::Avx512, 1},    {"Avx512Threads", ConversionPath::Avx512, 0},
    };
    return cases;
}

// Skips a case whose path this processor cannot run.
#define IMBRICA_SKIP_UNAVAILABLE_PATH(pathCase)                            \
    if ((pathCase).path == ConversionPath::Avx2 && !Avx2Available()) {     \
        GTEST_SKIP() << "this processor has no AVX2";                      \
    }                                                                      \
    if ((pathCase).path == ConversionPath::Avx512 && !Avx512Available()) { \
        GTEST_SKIP() << "this processor has no AVX-512";                   \
    }

}  // namespace imbrica::test
