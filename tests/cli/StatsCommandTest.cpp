// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/RunCli.h"
#include "support/SmallGrid.h"

namespace imbrica::test {
namespace {

class StatsCommandTest : public testing::Test {
protected:
    void SetUp() override {
        WriteGreyPpm(input, 6, 5, [](int x, int y) { return kSmallGrid[size_t(y * 6 + x)]; });
    }

    CliResult Run(const std::string& command, const std::string& arguments) {
        return RunCli(Words(command + " " + input + " " + arguments));
    }

    TempDir dir;
    std::string input = dir.File("stats_partial_blocks_6x5.ppm");
};

struct StatsCase {
    const char* arguments;
    const char* expected;
};

TEST_F(StatsCommandTest, PrintsTheMeasuresInOrder) {
    for (const StatsCase& c : std::vector<StatsCase>{
             // Blocks 0-1 x 0-1 (holds 200), 0-1 x 2-3 (holds 100), 2-3 x 0-1 (all dark),
             // 2-3 x 2-3 (none dark).
             {"--source 3 --threshold 100",
              "pixels 16\ndark 10\nlower 4\nupper 12\nboundary 8\naccuracy 0.333333\n"
              "roughness 0.666667\n"},
             // One band at row 1, blocks at columns 1 and 3.
             {"--source intensity --threshold 100 --shift-y 1 --shift-x 1",
              "pixels 8\ndark 3\nlower 0\nupper 4\nboundary 4\naccuracy 0.000000\n"
              "roughness 1.000000\n"},
             // Every shift: rows 0-3, columns 0-4.
             {"--source 3 --threshold 100 --all-shifts",
              "pixels 20\ndark 11\nlower 2\nupper 12\nboundary 10\naccuracy 0.166667\n"
              "roughness 0.833333\n"},
             // Nothing dark: both approximations empty, accuracy 1.
             {"--source 3 --threshold 0 --block-height 3 --block-width 1",
              "pixels 15\ndark 0\nlower 0\nupper 0\nboundary 0\naccuracy 1.000000\n"
              "roughness 0.000000\n"},
             // Values 51 to 149 over the whole frame: 60; 90, 100, 110, 120; 130, 140.
             {"--source 3 --threshold 100 --row 3:100:50",
              "pixels 16\ndark 10\nlower 4\nupper 12\nboundary 8\naccuracy 0.333333\n"
              "roughness 0.666667\ninside 7\noutside 23\n"},
             // Snapped to bins of 16: values 48 to 159 add 50 and 150.
             {"--source 3 --threshold 100 --row 3:100:50 --bins 16 --snap upper",
              "pixels 16\ndark 10\nlower 4\nupper 12\nboundary 8\naccuracy 0.333333\n"
              "roughness 0.666667\ninside 9\noutside 21\n"},
             // Doubled: every block of 2 x 2 is one pixel of the plane; rows 8-9 and columns
             // 10-11 of the 12 x 10 frame stay outside.
             {"--source 3 --threshold 100 --double",
              "pixels 80\ndark 44\nlower 44\nupper 44\nboundary 0\naccuracy 1.000000\n"
              "roughness 0.000000\n"}}) {
        const CliResult r = Run("stats", c.arguments);
        EXPECT_EQ(r.exitCode, 0) << c.arguments << "\n" << r.err;
        EXPECT_EQ(r.out, c.expected) << c.arguments;
        EXPECT_EQ(r.err, "") << c.arguments;
    }
}

// The JSON object holds the text lines' keys in their order with the same values.
TEST_F(StatsCommandTest, JsonHasTheSameKeysAndValues) {
    for (const char* arguments :
         {"--source 3 --threshold 100", "--source 3 --all-shifts --row 3:100:50 --row 1:0:128"}) {
        const CliResult text = Run("stats", arguments);
        const CliResult json = Run("stats", std::string(arguments) + " --json");
        ASSERT_EQ(text.exitCode, 0) << text.err;
        ASSERT_EQ(json.exitCode, 0) << json.err;
        std::istringstream lines(text.out);
        std::string name;
        std::string value;
        std::string expected = "{";
        while (lines >> name >> value) {
            expected += (expected.size() > 1 ? ", \"" : "\"") + name + "\": " + value;
        }
        EXPECT_EQ(json.out, expected + "}\n");
    }
}

TEST_F(StatsCommandTest, HistogramCountsEveryValue) {
    const CliResult r = Run("histogram", "--source 3");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<int> counts(256);
    for (int v : kSmallGrid) {
        ++counts[size_t(v)];
    }
    std::string expected;
    for (int v = 0; v < 256; ++v) {
        expected += std::to_string(v) + " " + std::to_string(counts[size_t(v)]) + "\n";
    }
    EXPECT_EQ(r.out, expected);
    // A doubled frame counts every pixel four times.
    const CliResult doubled = Run("histogram", "--source 3 --double");
    ASSERT_EQ(doubled.exitCode, 0) << doubled.err;
    EXPECT_NE(doubled.out.find("\n2 12\n"), std::string::npos);   // 2 was there three times
    EXPECT_NE(doubled.out.find("\n200 8\n"), std::string::npos);  // and 200 twice
}

}  // namespace
}  // namespace imbrica::test
