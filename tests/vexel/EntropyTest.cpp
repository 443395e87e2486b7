// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "NewVexelTestHost.h"
#include "vexel/EntropyImage.h"

namespace imbrica {
namespace {

// Checks the entropy image at three depths: the level for each count of white pixels in a 3 x 3
// window, the whole image, and the engine step that replaces a decision result with its entropy.
// PlainEntropy is the slow reference for the random images and the engine test. The tests with
// black and half-black images use fixed expected values instead, so they do not depend on that
// reference.
TEST(EntropyTest, LevelTableGivesTheFiveGreyLevels) {
    const std::array<uint8_t, 10> expected{255, 127, 61, 21, 3, 3, 21, 61, 127, 255};
    EXPECT_EQ(EntropyLevels(), expected);
    for (int s = 0; s <= 9; ++s) {
        EXPECT_EQ(EntropyLevel(s), expected[size_t(s)]) << "s " << s;
    }
}

// The definition pixel by pixel: border 255; inside, s from the nine neighbours, the level from
// the binary entropy in bits.
std::vector<uint8_t> PlainEntropy(const std::vector<uint8_t>& image, int w, int h) {
    // Starting at 255 settles the border and the windows of one colour, which the loops below
    // leave alone.
    std::vector<uint8_t> out(image.size(), 255);
    // With a width or height below 3 there is no inner pixel, and the whole image stays 255.
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            int s = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    s += image[size_t((y + dy) * w + x + dx)] >= 128;
                }
            }
            // At 0 or 9 one of the logarithms would be taken of zero and the product would be NaN;
            // the entropy there is 0, which is the 255 already stored.
            if (s != 0 && s != 9) {
                const double p = s / 9.0;
                const double e = -p * std::log2(p) - (1 - p) * std::log2(1 - p);
                // The product is truncated before the subtraction. For s = 3 the entropy is about
                // 0.918, 255 times that is 234.16, cut to 234, and the level is 21; truncating
                // after the subtraction would give 20.
                out[size_t(y * w + x)] = uint8_t(255 - int(255 * e));
            }
        }
    }
    return out;
}

struct EntropyCase {
    const char* name;
    int width;
    int height;
};

class EntropyImageTest : public testing::TestWithParam<EntropyCase> {};

TEST_P(EntropyImageTest, MatchesTheDefinitionOnRandomImages) {
    const EntropyCase& c = GetParam();
    // The seed depends only on the size, so a failing case repeats with the same pixels.
    std::mt19937 random(uint32_t(c.width * 1000 + c.height));
    std::vector<uint8_t> image(size_t(c.width * c.height));
    for (uint8_t& v : image) {
        v = uint8_t(random());
    }
    // 9 is none of the five levels, so a byte left unwritten cannot pass for a result.
    std::vector<uint8_t> out(image.size(), 9);
    ComputeEntropyImage(image.data(), c.width, c.height, out.data());
    EXPECT_EQ(out, PlainEntropy(image, c.width, c.height));
}

// The first three sizes have no inner pixel and 3 x 3 has exactly one; the larger two have odd and
// even widths.
INSTANTIATE_TEST_SUITE_P(Sizes, EntropyImageTest,
                         testing::Values(EntropyCase{"w1_h1", 1, 1}, EntropyCase{"w2_h5", 2, 5},
                                         EntropyCase{"w5_h2", 5, 2}, EntropyCase{"w3_h3", 3, 3},
                                         EntropyCase{"w17_h9", 17, 9},
                                         EntropyCase{"w64_h33", 64, 33}),
                         [](const testing::TestParamInfo<EntropyCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(EntropyTest, AllBlackGivesAllWhite) {
    const std::vector<uint8_t> black(12 * 7, 0);
    // Filled with 0 because 255 is expected everywhere, so a skipped pixel shows.
    std::vector<uint8_t> out(black.size(), 0);
    ComputeEntropyImage(black.data(), 12, 7, out.data());
    EXPECT_EQ(out, std::vector<uint8_t>(black.size(), 255));
}

// Left part 0, right part 255: s = 3 on the last black column and s = 6 on the first white one.
TEST(EntropyTest, HalfBlackHalfWhiteDrawsTheBoundary) {
    const int w = 10;
    const int h = 6;
    std::vector<uint8_t> image(size_t(w * h));
    for (int i = 0; i < w * h; ++i) {
        image[size_t(i)] = i % w < 6 ? 0 : 255;
    }
    std::vector<uint8_t> out(image.size());
    ComputeEntropyImage(image.data(), w, h, out.data());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The window at x = 5 covers columns 4 to 6, one of them white; at x = 4 it covers 3
            // to 5, all black, so the line is exactly two pixels wide. The top and bottom rows are
            // border and stay 255.
            const bool boundary = y > 0 && y < h - 1 && (x == 5 || x == 6);
            EXPECT_EQ(out[size_t(y * w + x)], boundary ? 21 : 255) << "x " << x << " y " << y;
        }
    }
}

TEST(EntropyTest, EngineReplacesItsResult) {
    test::NewVexelTestHost host;
    test::NewVexelTestEngine engine;
    engine.Attach(&host);
    std::vector<uint8_t> image(5 * 4);
    std::mt19937 random(5);
    for (uint8_t& v : image) {
        v = random() % 2 ? 100 : 200;
    }
    host.Pick(7, image.data(), 100, 1);  // 100 inside (black), 200 outside (white)
    engine.BeginNewVexel(5, 4);
    // The decision has to be copied before ApplyEntropy, which replaces the engine's result; the
    // copy is then the input for the reference.
    const std::vector<uint8_t> decision = test::ResultOf(engine);
    engine.ApplyEntropy();
    EXPECT_EQ(test::ResultOf(engine), PlainEntropy(decision, 5, 4));
}

}  // namespace
}  // namespace imbrica
