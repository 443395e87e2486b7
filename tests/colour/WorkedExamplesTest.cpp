// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "colour/ScalarConversions.h"
#include "tests/colour/ColourTestSupport.h"

namespace imbrica::test {
namespace {

// The worked examples: one pixel given as R, G, B and its nine stored bytes in slot order.
struct Example {
    Rgb colour;
    // Slot s is found at index s - 1. For 200, 100, 50 slot 3 holds 350 / 3 = 116.67 cut to 116,
    // and slot 8 holds 150 / 200 x 255 = 191.25 cut to 191.
    std::array<int, 9> expected;
};

// Two kinds of row break the usual pattern. A grey has no angle, so slots 4 and 7 hold its level
// (128 for 128, 128, 128) while slot 1 holds 0; and black holds 255 in slot 2, unlike the other
// greys.
const std::vector<Example> kExamples = {
    {{255, 0, 0}, {0, 255, 85, 0, 255, 127, 255, 255, 255}},
    {{0, 255, 0}, {85, 255, 85, 102, 255, 127, 85, 255, 255}},
    {{0, 0, 255}, {169, 255, 85, 204, 255, 127, 170, 255, 255}},
    {{255, 255, 0}, {42, 255, 170, 51, 255, 127, 42, 255, 255}},
    {{0, 255, 255}, {127, 255, 170, 153, 255, 127, 127, 255, 255}},
    {{255, 0, 255}, {212, 255, 170, 205, 255, 127, 212, 255, 255}},
    {{255, 255, 255}, {0, 0, 255, 255, 255, 255, 255, 0, 255}},
    {{0, 0, 0}, {0, 255, 0, 0, 0, 0, 0, 0, 0}},
    {{128, 128, 128}, {0, 0, 128, 128, 128, 128, 128, 0, 128}},
    {{33, 33, 33}, {0, 0, 33, 32, 32, 32, 32, 0, 32}},
    {{200, 100, 50}, {13, 145, 116, 17, 153, 125, 14, 191, 200}},
    {{50, 100, 200}, {156, 145, 116, 187, 153, 125, 155, 191, 200}},
    {{0, 128, 255}, {148, 255, 127, 178, 255, 127, 148, 255, 255}},
    {{255, 0, 1}, {254, 255, 85, 255, 255, 127, 254, 255, 255}},
    {{100, 150, 50}, {63, 127, 100, 76, 127, 100, 63, 170, 150}},
};

// Single colours checked on one slot each: the magenta hues, pure red and blue, a largest
// channel of 33.
struct SingleCase {
    const char* name;
    Rgb colour;
    int slot;
    int expected;
};

// These sit where one step in a channel moves the result far: in slot 4, 255, 0, 254 gives 205 but
// 254, 0, 255 gives 254. Pure red also differs by slot, with 0 in slots 1 and 4 and 255 in slot 7.
const std::vector<SingleCase> kSingles = {
    {"PureBlueHsiHue", {0, 0, 255}, 1, 169},
    {"PureBlueHsvHue", {0, 0, 255}, 7, 170},
    {"PureRedHsiHue", {255, 0, 0}, 1, 0},
    {"PureRedHslHue", {255, 0, 0}, 4, 0},
    {"PureRedHsvHue", {255, 0, 0}, 7, 255},
    {"GreenEqualsBlueBelowRedHsvHue", {200, 30, 30}, 7, 255},
    {"MagentaFromRedHslHue", {255, 0, 254}, 4, 205},
    {"MagentaFromBlueHslHue", {254, 0, 255}, 4, 254},
    {"RedTowardsMagentaHslHue", {255, 0, 1}, 4, 255},
    {"BlueTowardsMagentaHslHue", {1, 0, 255}, 4, 204},
    {"LargestChannel33HsvValue", {33, 10, 0}, 9, 32},
    {"ZeroAndNonZeroChannelHsiSaturation", {0, 1, 0}, 2, 255},
};

class WorkedExamplesTest : public ::testing::TestWithParam<PathCase> {
protected:
    void SetUp() override { IMBRICA_SKIP_UNAVAILABLE_PATH(GetParam()); }
    // Built with the fixture, so the path and thread count are set before SetUp runs and stay in
    // force until the test body has ended.
    ScopedConversionSettings settings{GetParam().path, GetParam().threads};
};

TEST_P(WorkedExamplesTest, FifteenColoursAllNineSlots) {
    std::vector<Rgb> colours;
    for (const Example& e : kExamples) {
        colours.push_back(e.colour);
    }
    // One pixel per example in list order, so byte i of each conversion belongs to example i.
    const std::vector<uint8_t> frame = FrameOf(colours);
    for (int slot = 1; slot <= 9; ++slot) {
        // The length is a count of pixels, not of the frame's bytes.
        const std::vector<uint8_t> stored = Convert(slot, frame.data(), int32_t(colours.size()));
        for (size_t i = 0; i < kExamples.size(); ++i) {
            const Rgb& c = kExamples[i].colour;
            EXPECT_EQ(stored[i], kExamples[i].expected[slot - 1])
                << "slot " << slot << ", R G B " << c.r << " " << c.g << " " << c.b;
        }
    }
}

TEST_P(WorkedExamplesTest, SingleColours) {
    for (const SingleCase& s : kSingles) {
        const std::vector<uint8_t> frame = FrameOf({s.colour});
        EXPECT_EQ(Convert(s.slot, frame.data(), 1)[0], s.expected) << s.name;
    }
}

// Grey levels 0..255 in order; which of them each slot stores one below the level.
std::vector<int> LevelsStoredOneLess(int slot) {
    std::vector<Rgb> greys;
    for (int level = 0; level < 256; ++level) {
        greys.push_back({level, level, level});
    }
    const std::vector<uint8_t> frame = FrameOf(greys);
    const std::vector<uint8_t> stored = Convert(slot, frame.data(), 256);
    std::vector<int> oneLess;
    for (int level = 0; level < 256; ++level) {
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. The stored
        // byte is widened to int, so level 0 cannot match level - 1 = -1 and has to be stored as
        // 0.
        EXPECT_TRUE(stored[level] == level || stored[level] == level - 1)
            << "slot " << slot << " level " << level << " stores " << int(stored[level]);
        if (stored[level] == level - 1) {
            oneLess.push_back(level);
        }
    }
    return oneLess;
}

TEST_P(WorkedExamplesTest, GreysStoreTheirLevelOrOneLess) {
    // Eight levels from each of 32..63, 64..127 and 128..255, spaced 4, 8 and 16 apart. Level 33
    // is stored as 32, for instance, while 34 is stored as 34.
    const std::vector<int> listed = {33, 37,  41,  45,  49,  53,  57,  61,  66,  74,  82,  90,
                                     98, 106, 114, 122, 132, 148, 164, 180, 196, 212, 228, 244};
    EXPECT_EQ(LevelsStoredOneLess(9), listed) << "HSV value";
    EXPECT_EQ(LevelsStoredOneLess(6), listed) << "HSL lightness";
    EXPECT_EQ(LevelsStoredOneLess(5), listed) << "HSL saturation";

    const std::vector<int> hslHue = LevelsStoredOneLess(4);
    // Has to stop the test on a wrong size, since begin() + 6 below needs at least six entries.
    // The count and the first six levels are what is pinned for the two hue slots.
    ASSERT_EQ(hslHue.size(), 44u);
    EXPECT_EQ(std::vector<int>(hslHue.begin(), hslHue.begin() + 6),
              (std::vector<int>{31, 33, 37, 41, 49, 53}));
    const std::vector<int> hsvHue = LevelsStoredOneLess(7);
    ASSERT_EQ(hsvHue.size(), 59u);
    EXPECT_EQ(std::vector<int>(hsvHue.begin(), hsvHue.begin() + 6),
              (std::vector<int>{11, 15, 22, 30, 33, 37}));
}

TEST_P(WorkedExamplesTest, GreysHaveNoHsiHueAndNoSaturation) {
    std::vector<Rgb> greys;
    // Starts at 1 because black stores 255 in slot 2, as its row in the worked examples shows.
    for (int level = 1; level < 256; ++level) {
        greys.push_back({level, level, level});
    }
    const std::vector<uint8_t> frame = FrameOf(greys);
    for (int slot : {1, 2, 8}) {
        const std::vector<uint8_t> stored = Convert(slot, frame.data(), 255);
        EXPECT_EQ(stored, std::vector<uint8_t>(255, 0)) << "slot " << slot;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, WorkedExamplesTest, ::testing::ValuesIn(AllPathCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The constants as the definitions give them, by bit pattern.
TEST(ConversionConstantsTest, BitPatterns) {
    auto bits = [](double v) {
        uint64_t u;
        // Copying the bytes is the defined way to see a double as an integer; reading it through a
        // cast pointer would break the aliasing rules.
        std::memcpy(&u, &v, sizeof u);
        return u;
    };
    EXPECT_EQ(bits(scalar::kChannelScale), 0x3F70101010101010u);
    EXPECT_EQ(bits(scalar::kPi9), 0x400921FB54524550u);
    // Not kPi9 doubled: doubling changes just the exponent, which would give 0x401921FB54524550.
    // Deriving one constant from the other would fail here.
    EXPECT_EQ(bits(scalar::kTwoPi9), 0x401921FB54411744u);
    EXPECT_EQ(bits(scalar::kHsiHueScale), 0x40444AD13D5E7C70u);
}

}  // namespace
}  // namespace imbrica::test
