// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RunCli.h"

namespace imbrica::test {
namespace {

CliResult RunLine(const std::string& line) {
    return RunCli(Words(line));
}

class BinsCommandTest : public testing::Test {
protected:
    void SetUp() override {
        // Left half 10 to 13, right half 200 to 203.
        WriteGreyPpm(input, 8, 4, [](int x, int y) { return (x < 4 ? 10 : 200) + (x + y) % 4; });
    }

    TempDir dir;
    std::string input = dir.File("bins_two_clusters_8x4.ppm");
};

TEST_F(BinsCommandTest, PrintsOneLinePerBin) {
    struct Case {
        const char* arguments;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{
             {"--row 3 --bins 1", "0 10 203\n"},
             {"--row 3 --bins 2", "0 10 13\n1 200 203\n"},
             // Replicated pixels change no value and no bin.
             {"--row 3 --bins 2 --double", "0 10 13\n1 200 203\n"},
             // Columns 0 to 3 of row 0: 10, 11, 12, 13, all in initial bin 0; bins 1, 2 and 3
             // each take the last member of bin 0 in turn.
             {"--row 3 --bins 4 --crop 0,0,4,1", "0 10 10\n1 13 13\n2 12 12\n3 11 11\n"}}) {
        const CliResult r = RunLine("bins " + input + " " + c.arguments);
        EXPECT_EQ(r.exitCode, 0) << c.arguments << "\n" << r.err;
        EXPECT_EQ(r.out, c.expected) << c.arguments;
        EXPECT_EQ(r.err, "") << c.arguments;
    }
}

TEST_F(BinsCommandTest, EmptyBinIsPrintedAndWarnedAbout) {
    const CliResult r = RunLine("bins " + input + " --row 3 --bins 2 --crop 5,1,6,2");
    // The empty bin is a warning, not a failure: the bins are printed, the empty one named.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The one pixel, 202, starts in bin 1 (q = 128); a list of one member gives nothing to
    // the empty bin 0.
    EXPECT_EQ(r.out, "0 empty\n1 202 202\n");
    EXPECT_EQ(r.err, "imbrica-cli: warning: Empty cluster in KMeans(..)!\n");
}

}  // namespace
}  // namespace imbrica::test
