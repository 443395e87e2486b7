// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "NewVexelTestHost.h"
#include "PlainKMeans.h"
#include "vexel/BinSnap.h"
#include "vexel/KMeansBins.h"

#if defined(__SANITIZE_ADDRESS__)
// The low-memory test asks for more memory than the machine has and expects a null answer,
// which the address sanitizer gives only when told to. Weak: a program's own options win.
extern "C" __attribute__((weak)) const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}
#endif

namespace imbrica {
namespace {

using test::NewVexelTestEngine;
using test::NewVexelTestHost;

struct Bins {
    std::vector<int32_t> low;
    std::vector<int32_t> high;
    KMeansStats stats;
};

Bins Compact(const std::vector<uint8_t>& image, int bins, int64_t cap = kKMeansIterationCap) {
    Bins b{std::vector<int32_t>(size_t(bins)), std::vector<int32_t>(size_t(bins)), {}};
    EXPECT_TRUE(ComputeKMeansBinBounds(image.data(), image.size(), bins, b.low.data(),
                                       b.high.data(), &b.stats, cap));
    return b;
}

// The cases worked out by hand: bins, how many reassignments until the centroids repeat.
struct HandCase {
    const char* name;
    std::vector<uint8_t> image;
    int bins;
    std::vector<int32_t> low;
    std::vector<int32_t> high;
    int64_t iterations;
};

class KMeansHandTest : public testing::TestWithParam<HandCase> {};

TEST_P(KMeansHandTest, GivesTheExpectedBins) {
    const HandCase& c = GetParam();
    const Bins b = Compact(c.image, c.bins);
    EXPECT_EQ(b.low, c.low);
    EXPECT_EQ(b.high, c.high);
    EXPECT_EQ(b.stats.iterations, c.iterations);
    EXPECT_FALSE(b.stats.capped);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, KMeansHandTest,
    testing::Values(
        // B = 1: no iteration, one bin from the lowest to the highest value.
        HandCase{"one_bin_spans_the_image", {17, 5, 200, 17}, 1, {5}, {200}, 0},
        // Every value 100: bin 1 is filled from bin 0, both centroids are 100; the first
        // reassignment keeps every pixel (ties stay), the centroids then repeat.
        HandCase{"uniform_100", std::vector<uint8_t>(90, 100), 2, {100, 100}, {100, 100}, 1},
        // Only 0 and 255: the initial bins are right; the second pass sees them repeat.
        HandCase{"only_0_and_255", {0, 255, 255, 0, 0, 255, 0}, 2, {0, 255}, {0, 255}, 1},
        // 0, 10 and 200 with B = 2: bins [0, 127] and [128, 255] start right.
        HandCase{"three_values", {0, 10, 200, 10}, 2, {0, 200}, {10, 200}, 1}),
    [](const testing::TestParamInfo<HandCase>& info) { return std::string(info.param.name); });

TEST(KMeansTest, SinglePixelWithTwoBinsReportsOneEmptyCluster) {
    NewVexelTestHost host;
    NewVexelTestEngine engine;
    engine.Attach(&host);
    engine.BeginNewVexel(1, 1);
    const uint8_t pixel = 77;
    BinSet set{std::make_unique<int32_t[]>(2), std::make_unique<int32_t[]>(2)};
    engine.ComputeKMeansBins(2, &pixel, set);
    EXPECT_EQ(host.services.Texts(), std::vector<std::string>{"Empty cluster in KMeans(..)!"});
    EXPECT_EQ(set.pLow[0], 77);
    EXPECT_EQ(set.pHigh[0], 77);
    EXPECT_TRUE(IsEmptyBin(set.pLow[1], set.pHigh[1]));
}

// Without its working memory the run cannot give bins: "Low memory!" and exit code 1.
TEST(KMeansTest, NoWorkingMemoryEndsTheProgramWithCode1) {
    NewVexelTestHost host;
    NewVexelTestEngine engine;
    engine.Attach(&host);
    engine.SetSize(1 << 20, 1 << 20);  // 2^40 pixels: the byte lists cannot be had
    const uint8_t pixel = 0;
    BinSet set{std::make_unique<int32_t[]>(2), std::make_unique<int32_t[]>(2)};
    int exitCode = -1;
    try {
        engine.ComputeKMeansBins(2, &pixel, set);
    } catch (const test::ProgramEnded& ended) {
        exitCode = ended.exitCode;
    }
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(host.services.Texts(), std::vector<std::string>{"Low memory!"});
}

TEST(KMeansTest, OneMessagePerEmptyBin) {
    NewVexelTestHost host;
    NewVexelTestEngine engine;
    engine.Attach(&host);
    engine.BeginNewVexel(3, 1);
    const uint8_t pixels[3] = {1, 2, 250};
    BinSet set{std::make_unique<int32_t[]>(8), std::make_unique<int32_t[]>(8)};
    engine.ComputeKMeansBins(8, pixels, set);
    EXPECT_EQ(host.services.Texts(), std::vector<std::string>(5, "Empty cluster in KMeans(..)!"));
}

// N >= B: the fill step always finds a list of two or more members, so no bin ends empty.
TEST(KMeansTest, AsManyPixelsAsBinsNeverLeavesABinEmpty) {
    for (int bins = 2; bins <= 32; ++bins) {
        for (uint8_t value : {uint8_t(0), uint8_t(128), uint8_t(255)}) {
            const std::vector<uint8_t> image(size_t(bins), value);
            const Bins b = Compact(image, bins);
            for (int j = 0; j < bins; ++j) {
                ASSERT_EQ(b.low[size_t(j)], value) << "B " << bins << " bin " << j;
                ASSERT_EQ(b.high[size_t(j)], value) << "B " << bins << " bin " << j;
            }
        }
    }
}

// Test images: uniform noise, a few dominant values, narrow bands (many initial bins empty, so
// the fill step runs), two tones, fewer pixels than bins, and a gradient.
std::vector<uint8_t> MakeImage(const std::string& kind, size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> image(n);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t r = random();
        if (kind == "uniform") {
            image[i] = uint8_t(r);
        } else if (kind == "skewed") {
            // 90 % one value, the rest spread geometrically above it.
            image[i] =
                r % 10 != 0 ? 40 : uint8_t(std::min(255, 40 + 7 * std::countr_zero(r | 1u << 31)));
        } else if (kind == "narrow") {
            image[i] = uint8_t(100 + r % 4);
        } else if (kind == "twotone") {
            image[i] = r % 3 == 0 ? 0 : 255;
        } else if (kind == "clusters") {
            static const uint8_t centres[5] = {12, 60, 61, 140, 250};
            image[i] = uint8_t(std::clamp<int>(centres[r % 5] + int((r >> 8) % 9) - 4, 0, 255));
        } else {  // gradient
            image[i] = uint8_t(i * 256 / n);
        }
    }
    return image;
}

struct CompareCase {
    std::string kind;
    size_t pixels;
    int bins;
};

class KMeansCompactTest : public testing::TestWithParam<CompareCase> {};

// The compact lists must give exactly the bins, the empty bins and the number of reassignments
// of the member lists of pixel indices.
TEST_P(KMeansCompactTest, MatchesThePlainListAlgorithm) {
    const CompareCase& c = GetParam();
    const std::vector<uint8_t> image =
        MakeImage(c.kind, c.pixels, uint32_t(c.bins * 7919 + c.pixels));
    const test::PlainKMeansResult plain = test::PlainKMeans(image.data(), image.size(), c.bins);
    const Bins compact = Compact(image, c.bins);
    ASSERT_FALSE(plain.capped);
    EXPECT_EQ(compact.stats.iterations, plain.iterations);
    for (int j = 0; j < c.bins; ++j) {
        if (plain.empty[size_t(j)]) {
            EXPECT_EQ(compact.low[size_t(j)], kEmptyBinLow) << "bin " << j;
            EXPECT_EQ(compact.high[size_t(j)], kEmptyBinHigh) << "bin " << j;
        } else {
            EXPECT_EQ(compact.low[size_t(j)], plain.low[size_t(j)]) << "bin " << j;
            EXPECT_EQ(compact.high[size_t(j)], plain.high[size_t(j)]) << "bin " << j;
        }
    }
}

std::vector<CompareCase> CompareCases() {
    std::vector<CompareCase> cases;
    for (const char* kind : {"uniform", "skewed", "narrow", "twotone", "clusters", "gradient"}) {
        for (int bins = 1; bins <= 32; ++bins) {
            cases.push_back({kind, 64 * 48, bins});
        }
    }
    for (int bins : {2, 3, 7, 16, 31, 32}) {
        for (size_t pixels : {size_t(1), size_t(3), size_t(bins - 1 > 0 ? bins - 1 : 1),
                              size_t(bins), size_t(bins + 1), size_t(2 * bins + 1)}) {
            cases.push_back({"uniform", pixels, bins});
            cases.push_back({"narrow", pixels, bins});
        }
    }
    for (int bins : {5, 32}) {
        cases.push_back({"uniform", 301 * 203, bins});
        cases.push_back({"skewed", 301 * 203, bins});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Images, KMeansCompactTest, testing::ValuesIn(CompareCases()),
                         [](const testing::TestParamInfo<CompareCase>& info) {
                             return info.param.kind + "_" + std::to_string(info.param.pixels) +
                                    "px_B" + std::to_string(info.param.bins) + "_" +
                                    std::to_string(info.index);
                         });

// Small images of a few values, where bins empty out again after several reassignments: the
// fill step then takes the end of a list whose members came by different paths, so the order
// kept within each list decides the bins.
TEST(KMeansCompactOrderTest, RefillsAfterSeveralReassignmentsMatchThePlainLists) {
    const std::vector<std::pair<int, std::vector<uint8_t>>> images{
        {7, {140, 151, 150, 11,  143, 153, 14,  237, 141, 11,  141, 152, 11,  15,  150, 11,
             15,  140, 14,  153, 12,  233, 183, 142, 12,  180, 141, 150, 150, 182, 15,  235,
             144, 184, 143, 181, 235, 234, 233, 182, 183, 236, 234, 142, 15,  237}},
        {15, {4, 7,  12,  8,   8,   224, 9,   14,  3,  48, 0,  112, 0,  0,  32, 7,  13,  128, 7,
              4, 80, 7,   11,  128, 8,   6,   224, 11, 80, 48, 6,   16, 13, 9,  2,  16,  7,   0,
              9, 0,  160, 192, 32,  0,   160, 224, 8,  4,  16, 10,  48, 4,  13, 13, 224, 80,  7}}};
    for (const auto& [bins, image] : images) {
        const test::PlainKMeansResult plain = test::PlainKMeans(image.data(), image.size(), bins);
        const Bins compact = Compact(image, bins);
        EXPECT_EQ(compact.stats.iterations, plain.iterations) << "B " << bins;
        for (int j = 0; j < bins; ++j) {
            EXPECT_EQ(compact.low[size_t(j)],
                      plain.empty[size_t(j)] ? kEmptyBinLow : plain.low[size_t(j)]);
            EXPECT_EQ(compact.high[size_t(j)],
                      plain.empty[size_t(j)] ? kEmptyBinHigh : plain.high[size_t(j)]);
        }
    }

    std::mt19937 random(2024);
    for (int trial = 0; trial < 20000; ++trial) {
        const size_t n = 2 + random() % 60;
        const int bins = int(2 + random() % 31);
        std::vector<uint8_t> values(1 + random() % 8);
        for (uint8_t& v : values) {
            v = uint8_t(random());
        }
        const uint32_t kind = random() % 3;
        std::vector<uint8_t> image(n);
        for (uint8_t& v : image) {
            const uint8_t base = values[random() % values.size()];
            v = kind == 0 ? uint8_t(random()) : kind == 1 ? base : uint8_t(base + random() % 5);
        }
        const test::PlainKMeansResult plain = test::PlainKMeans(image.data(), n, bins);
        const Bins compact = Compact(image, bins);
        ASSERT_EQ(compact.stats.iterations, plain.iterations) << "trial " << trial;
        for (int j = 0; j < bins; ++j) {
            ASSERT_EQ(compact.low[size_t(j)],
                      plain.empty[size_t(j)] ? kEmptyBinLow : plain.low[size_t(j)])
                << "trial " << trial << " bin " << j;
            ASSERT_EQ(compact.high[size_t(j)],
                      plain.empty[size_t(j)] ? kEmptyBinHigh : plain.high[size_t(j)])
                << "trial " << trial << " bin " << j;
        }
    }
}

// Stopped by the iteration cap, the compact run holds the lists of the plain run stopped after
// as many reassignments.
TEST(KMeansCapTest, CappedRunMatchesThePlainRunCappedAlike) {
    // Ten pixels for 24 bins leave bins empty however early the run stops.
    int emptyBins = 0;
    for (const auto& [kind, pixels] : std::vector<std::pair<const char*, size_t>>{
             {"uniform", 4000}, {"clusters", 4000}, {"skewed", 4000}, {"narrow", 10}}) {
        const std::vector<uint8_t> image = MakeImage(kind, pixels, 11);
        for (int64_t cap : {0, 1, 2, 5}) {
            const test::PlainKMeansResult plain = test::PlainKMeans(image.data(), pixels, 24, cap);
            const Bins compact = Compact(image, 24, cap);
            EXPECT_EQ(compact.stats.capped, plain.capped) << kind << " cap " << cap;
            EXPECT_EQ(compact.stats.iterations, plain.iterations) << kind << " cap " << cap;
            for (int j = 0; j < 24; ++j) {
                const bool empty = plain.empty[size_t(j)];
                emptyBins += empty;
                EXPECT_EQ(compact.low[size_t(j)], empty ? kEmptyBinLow : plain.low[size_t(j)])
                    << kind << " cap " << cap << " bin " << j;
                EXPECT_EQ(compact.high[size_t(j)], empty ? kEmptyBinHigh : plain.high[size_t(j)])
                    << kind << " cap " << cap << " bin " << j;
            }
        }
    }
    EXPECT_GT(emptyBins, 0);
}

// The narrow band leaves most initial bins empty: the lists have to be written out and the
// members at the end of the largest list moved.
TEST(KMeansCompactStatsTest, FillStepWritesTheListsOut) {
    const Bins b = Compact(MakeImage("narrow", 5000, 3), 32);
    EXPECT_GE(b.stats.materialisations, 1);
    const Bins none = Compact(MakeImage("uniform", 5000, 3), 2);
    EXPECT_EQ(none.stats.materialisations, 0);
}

}  // namespace
}  // namespace imbrica
