// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "NewVexelTestHost.h"
#include "vexel/KMeansBins.h"

namespace imbrica {
namespace {

using test::NewVexelTestEngine;
using test::NewVexelTestHost;
using test::ResultOf;

// Builds a set from bounds listed bin by bin. The arrays are sized from low, so high must have at
// least as many entries.
BinSet MakeBins(const std::vector<int32_t>& low, const std::vector<int32_t>& high) {
    BinSet set{std::make_unique<int32_t[]>(low.size()), std::make_unique<int32_t[]>(low.size())};
    for (size_t j = 0; j < low.size(); ++j) {
        set.pLow[j] = low[j];
        set.pHigh[j] = high[j];
    }
    return set;
}

// A bin set does not carry its own length, so the caller passes n, which must not exceed the
// number of bins allocated.
std::vector<int32_t> Values(const std::unique_ptr<int32_t[]>& a, size_t n) {
    return std::vector<int32_t>(a.get(), a.get() + n);
}

class BinCacheTest : public testing::Test {
protected:
    void SetUp() override {
        engine.Attach(&host);
        // Two clusters, 20 to 29 and 200 to 209, over a 16 x 16 image.
        for (size_t i = 0; i < image.size(); ++i) {
            // Even pixels cycle through 20 to 29 and odd ones through 200 to 209: pixels 0 and 1
            // are 20 and 200, pixels 18 and 19 are 29 and 209, and pixel 20 starts again at 20.
            image[i] = uint8_t(i % 2 == 0 ? 20 + i / 2 % 10 : 200 + i / 2 % 10);
        }
    }

    std::vector<uint8_t> image = std::vector<uint8_t>(256);
    // The engine keeps a pointer to the host, so the host is declared first and is destroyed last.
    NewVexelTestHost host;
    NewVexelTestEngine engine;
};

TEST_F(BinCacheTest, LookupCopiesOnlyBinsOfTheSameBinValue) {
    engine.BeginNewVexel(16, 16);
    // The value -7 cannot be a real bound, so it shows whether a failed lookup wrote to the
    // output.
    BinSet out = MakeBins({-7, -7, -7}, {-7, -7, -7});
    EXPECT_FALSE(engine.LookupBins(3, 2, out));

    engine.StoreBins(3, 2, MakeBins({0, 41, 91}, {40, 90, 255}));
    EXPECT_EQ(engine.BinCount(2), 3);
    // The first lookup has the right row but another bin value, the second the right bin value but
    // another row. Both must miss.
    EXPECT_FALSE(engine.LookupBins(2, 2, out));
    EXPECT_FALSE(engine.LookupBins(3, 1, out));
    EXPECT_EQ(Values(out.pLow, 3), (std::vector<int32_t>{-7, -7, -7}));  // untouched

    EXPECT_TRUE(engine.LookupBins(3, 2, out));
    EXPECT_EQ(Values(out.pLow, 3), (std::vector<int32_t>{0, 41, 91}));
    EXPECT_EQ(Values(out.pHigh, 3), (std::vector<int32_t>{40, 90, 255}));
}

TEST_F(BinCacheTest, EnteringTheNewVexelEmptiesTheCache) {
    engine.BeginNewVexel(16, 16);
    for (int row = 1; row <= 9; ++row) {
        engine.StoreBins(1, row, MakeBins({0}, {255}));
    }
    // Entering again with the same image size still drops every row; a count of -1 means that
    // nothing is cached.
    engine.BeginNewVexel(16, 16);
    for (int row = 1; row <= 9; ++row) {
        EXPECT_EQ(engine.BinCount(row), -1) << "row " << row;
    }
}

TEST_F(BinCacheTest, KMeansRunsWithDecisionAndFillsTheCache) {
    host.bins = 2;
    host.kmeans = true;
    host.Pick(5, image.data(), 25, 3);
    engine.BeginNewVexel(16, 16);
    ASSERT_EQ(engine.BinCount(5), 2);
    // The bounds are the smallest and largest pixel values in each cluster, both included. They
    // come from the whole image, not from the picked centre 25 and width 3.
    EXPECT_EQ(engine.CachedBounds(5).nLow[0], 20);
    EXPECT_EQ(engine.CachedBounds(5).nHigh[0], 29);
    EXPECT_EQ(engine.CachedBounds(5).nLow[1], 200);
    EXPECT_EQ(engine.CachedBounds(5).nHigh[1], 209);
    for (int row : {1, 2, 3, 4, 6, 7, 8, 9}) {
        EXPECT_EQ(engine.BinCount(row), -1) << "row " << row;  // rows not picked
    }
}

// Moving a centre reuses the cached bins: planted bins that K-means would never give decide the
// snapping. A new bin value runs K-means again and replaces them.
TEST_F(BinCacheTest, CentreMoveReusesBinsAndNewBinValueRecomputes) {
    host.bins = 2;
    host.kmeans = true;
    host.mode = NewVexelMode::Upper;
    host.Pick(1, image.data(), 25, 1);
    engine.BeginNewVexel(16, 16);
    // Planting has to follow BeginNewVexel, which empties the cache and stores the K-means bins
    // for this row.
    engine.StoreBins(2, 1, MakeBins({0, 26}, {25, 255}));

    host.Pick(1, image.data(), 210, 1);  // nLow 209, nHigh 211: Upper with the planted bins
    engine.ComputeNewVexel();                  // gives 26 to 254
    std::vector<uint8_t> expected(256);
    for (size_t i = 0; i < 256; ++i) {
        // Pixels 26 to 29 tell the two sets of bins apart: the planted ones turn them to 0, while
        // K-means bins of 200 to 209 would leave them at 255.
        expected[i] = image[i] >= 26 && image[i] <= 254 ? 0 : 255;
    }
    EXPECT_EQ(ResultOf(engine), expected);
    EXPECT_EQ(engine.CachedBounds(1).nLow[1], 26);

    host.bins = 3;
    engine.ComputeNewVexel();
    ASSERT_EQ(engine.BinCount(1), 3);
    int32_t low[3];
    int32_t high[3];
    // A direct run on the same pixels supplies the expected bounds, so the test does not fix how
    // three bins split two clusters.
    ASSERT_TRUE(ComputeKMeansBinBounds(image.data(), image.size(), 3, low, high));
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(engine.CachedBounds(1).nLow[j], low[j]) << "bin " << j;
        EXPECT_EQ(engine.CachedBounds(1).nHigh[j], high[j]) << "bin " << j;
    }

    // One row caches one bin value: going back to 2 misses and runs K-means again.
    BinSet out = MakeBins({0, 0}, {0, 0});
    EXPECT_FALSE(engine.LookupBins(2, 1, out));
    host.bins = 2;
    engine.ComputeNewVexel();
    // A lower bound of 200 proves a fresh run, because the planted bins would have given 26.
    EXPECT_EQ(engine.CachedBounds(1).nLow[1], 200);
}

}  // namespace
}  // namespace imbrica
