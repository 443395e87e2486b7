// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/RunCli.h"

namespace imbrica::test {
namespace {

// Renders the new-vexel view of two small synthetic grey pictures through the command-line tool
// and compares each output pixel with a value computed in the test. Each case names a picture, the
// options to add and a function giving the expected grey; the test writes the picture, runs the
// tool, and walks the pixels row by row to build the image that the file read back must equal.
CliResult RunLine(const std::string& line) {
    return RunCli(Words(line));
}

struct ViewCase {
    const char* name;
    const char* image;  // "ramp": pixel i of 8 x 4 has grey i; "clusters": 10..13 | 200..203
    const char* options;
    std::function<int(int x, int y, int grey)> expected;
};

class NewVexelViewTest : public testing::TestWithParam<ViewCase> {};

TEST_P(NewVexelViewTest, WritesTheDecisionImage) {
    const ViewCase& c = GetParam();
    const bool ramp = std::string(c.image) == "ramp";
    auto grey = [ramp](int x, int y) {
        // On the ramp, pixel (3, 2) has grey 19. On the clusters, columns 0 to 3 lie at 10 to 13
        // and the others at 200 to 203, so (5, 2) has 200 + 7 % 4 = 203.
        return ramp ? y * 8 + x : (x < 4 ? 10 : 200) + (x + y) % 4;
    };
    TempDir dir;
    const std::string input = dir.File(std::string("new_vexel_") + c.image + ".ppm");
    WriteGreyPpm(input, 8, 4, grey);
    const std::string output = dir.File(std::string("new_vexel_") + c.name + ".pgm");
    const CliResult r =
        RunLine("render " + input + " " + output + " --view new-vexel " + c.options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<int> expected;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            expected.push_back(c.expected(x, y, grey(x, y)));
        }
    }
    EXPECT_EQ(ReadPgm(output, 8, 4), expected);
}

// Both ends belong to the black range.
int BlackFor(int grey, int first, int last) {
    return grey >= first && grey <= last ? 0 : 255;
}

// Row 3:9:4 covers greys 6 to 12. Bins of four values cut that into 4-7, 8-11 and 12-15: upper
// takes each bin it touches, 4 to 15, and lower only the bin wholly inside, 8 to 11. With --kmeans
// the number after --bins counts clusters instead. An odd width reaches one value further down
// than up, so 3:20:3 is 17 to 22.
INSTANTIATE_TEST_SUITE_P(
    Rows, NewVexelViewTest,
    testing::Values(
        ViewCase{"no_row_all_black", "ramp", "", [](int, int, int) { return 0; }},
        ViewCase{"width0_all_white", "ramp", "--row 3:20:0 --row 1:0:128",
                 [](int, int, int) { return 255; }},
        ViewCase{"decision_6_to_12", "ramp", "--row 3:9:4 --bins 4",
                 [](int, int, int g) { return BlackFor(g, 6, 12); }},
        ViewCase{"upper_4_to_15", "ramp", "--row 3:9:4 --bins 4 --snap upper",
                 [](int, int, int g) { return BlackFor(g, 4, 15); }},
        ViewCase{"lower_8_to_11", "ramp", "--row 3:9:4 --bins 4 --snap lower",
                 [](int, int, int g) { return BlackFor(g, 8, 11); }},
        ViewCase{"lower_bin1_keeps_range", "ramp", "--row 3:20:3 --snap lower",
                 [](int, int, int g) { return BlackFor(g, 17, 22); }},
        // K-means bins [10, 13] and [200, 203]; the range 10 to 11 snaps up to [10, 13) and
        // down to the empty [10, 9).
        ViewCase{"kmeans_upper", "clusters", "--row 3:11:1 --bins 2 --kmeans --snap upper",
                 [](int, int, int g) { return BlackFor(g, 10, 12); }},
        ViewCase{"kmeans_lower", "clusters", "--row 3:11:1 --bins 2 --kmeans --snap lower",
                 [](int, int, int) { return 255; }},
        ViewCase{"kmeans_decision", "clusters", "--row 3:11:1 --bins 2 --kmeans",
                 [](int, int, int g) { return BlackFor(g, 10, 11); }},
        // Left half black, right half white: 21 on the inner pixels of columns 3 and 4.
        ViewCase{
            "entropy_boundary", "clusters", "--row 3:12:4 --entropy",
            [](int x, int y, int) { return y > 0 && y < 3 && (x == 3 || x == 4) ? 21 : 255; }}),
    [](const testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace imbrica::test
