// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour/ScalarConversions.h"
#include "support/RunCli.h"

namespace imbrica::test {
namespace {

// A 4 x 2 picture of colours that tell the nine slots apart: primaries, a grey whose HSV value
// is one below its level, the worked examples' browns and blues.
const std::vector<uint8_t> kFrame = {
    // blue, green, red per pixel, top row first
    0,  0,   255, 0,   255, 0,  255, 0,   0, 33, 33,  33,
    50, 100, 200, 200, 100, 50, 255, 128, 0, 50, 150, 100,
};
// These sizes must agree with kFrame: 4 x 2 pixels of three bytes each are its 24 bytes.
constexpr int kWidth = 4, kHeight = 2;

class AttributeViewTest : public ::testing::Test {
protected:
    void SetUp() override { WritePpm(input, kWidth, kHeight, kFrame); }

    // The PGM the scalar definition of slot (1..9) gives for the frame.
    static std::string ExpectedPgm(int slot) {
        // The header ends with one newline after 255 and the raw pixel bytes follow at once,
        // because the result is compared with the command's file byte for byte.
        std::string pgm =
            "P5\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
        for (size_t i = 0; i < kFrame.size(); i += 3) {
            // Slots count from 1 and the function table from 0, so slot 9 calls entry 8. The three
            // bytes go in as kFrame stores them: blue, green, red.
            pgm += char(scalar::kPixelFunctions[slot - 1](kFrame[i], kFrame[i + 1], kFrame[i + 2]));
        }
        return pgm;
    }

    // Must stay declared before input, whose initialiser calls dir.File(); members are built in
    // order of declaration.
    TempDir dir;
    // The space in the name makes sure the command takes a path with a space as one argument.
    std::string input = dir.File("colours 4x2.ppm");
};

// Pairs the word given to --source with the slot whose scalar function predicts the picture.
struct SourceCase {
    const char* source;
    int slot;
};

class AttributeSourceTest : public AttributeViewTest,
                            public ::testing::WithParamInterface<SourceCase> {};

TEST_P(AttributeSourceTest, WritesTheSlotAsGreyPgm) {
    const std::string output = dir.File("attribute.pgm");
    const CliResult result =
        RunCli({"render", input, output, "--view", "attribute", "--source", GetParam().source});
    // Stops here on a failed run, so that the comparison below does not read an output that may
    // not exist.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadFile(output), ExpectedPgm(GetParam().slot));
}

// The slots are given by number and by name, so "4" and "hsl-hue" must both produce the picture of
// slot 4.
INSTANTIATE_TEST_SUITE_P(Sources, AttributeSourceTest,
                         ::testing::Values(SourceCase{"1", 1}, SourceCase{"2", 2},
                                           SourceCase{"3", 3}, SourceCase{"4", 4},
                                           SourceCase{"5", 5}, SourceCase{"6", 6},
                                           SourceCase{"7", 7}, SourceCase{"8", 8},
                                           SourceCase{"9", 9}, SourceCase{"hsi-hue", 1},
                                           SourceCase{"hsi-saturation", 2},
                                           SourceCase{"intensity", 3}, SourceCase{"hsl-hue", 4},
                                           SourceCase{"hsl-saturation", 5},
                                           SourceCase{"lightness", 6}, SourceCase{"hsv-hue", 7},
                                           SourceCase{"hsv-saturation", 8}, SourceCase{"value", 9}),
                         [](const auto& info) {
                             std::string name = info.param.source;
                             // GoogleTest takes only letters, digits and underscores in a case
                             // name, so "hsi-hue" ends up as "shsi_hue" and "1" as "s1".
                             for (char& ch : name) {
                                 ch = ch == '-' ? '_' : ch;
                             }
                             return "s" + name;
                         });

// The expected bytes are written out here instead of coming from ExpectedPgm(), so an error shared
// by the scalar functions and the command would still show.
TEST_F(AttributeViewTest, KnownBytesOfTheWorkedExamples) {
    const std::string output = dir.File("hsi hue.pgm");
    ASSERT_EQ(
        RunCli({"render", input, output, "--view", "attribute", "--source", "hsi-hue"}).exitCode,
        0);
    // As R, G, B: red 0, green 85, blue 169, grey 0; (200, 100, 50) 13, (50, 100, 200) 156,
    // (0, 128, 255) 148, (100, 150, 50) 63.
    const char bytes[] = {0, 85, char(169), 0, 13, char(156), char(148), 63};
    // The length is passed because the first byte is 0: built from the pointer alone, the string
    // would end there and be empty.
    EXPECT_EQ(ReadFile(output), "P5\n4 2\n255\n" + std::string(bytes, sizeof bytes));
}

}  // namespace
}  // namespace imbrica::test
