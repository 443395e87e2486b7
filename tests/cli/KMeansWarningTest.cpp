// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/RunCli.h"

namespace imbrica::test {
namespace {

const std::string kWarning = "imbrica-cli: warning: Empty cluster in KMeans(..)!\n";

struct WarningCase {
    const char* name;
    // "@in" for the picture, "@out" for the output file or folder.
    std::string line;
    int warnings;  // on stderr, nothing else but the batch's progress
    // What the command wrote: its standard output, or the file or folder at "@out".
    std::function<void(const CliResult& r, const std::string& out)> check;
};

// A bin that K-means leaves empty is a warning, once per bin, as the window shows it: the
// other bins stand, so every command that runs K-means writes its result and exits with 0, and
// a batch counts the picture as done. The one pixel (202) of a 1 x 1 crop starts in the last
// bin, a list of one member fills no other, and with B bins B - 1 stay empty.
class KMeansWarningTest : public ::testing::TestWithParam<WarningCase> {
protected:
    void SetUp() override {
        WriteGreyPpm(input, 8, 4, [](int x, int y) { return (x < 4 ? 10 : 200) + (x + y) % 4; });
    }

    TempDir dir;
    std::string input = dir.File("two_clusters_8x4.ppm");
    std::string out = dir.File("out");
};

TEST_P(KMeansWarningTest, WarnsAndWritesTheResult) {
    const WarningCase& c = GetParam();
    std::vector<std::string> args;
    for (const std::string& word : Words(c.line)) {
        args.push_back(word == "@in" ? input : word == "@out" ? out : word);
    }
    args.insert(args.end(), {"--crop", "5,1,6,2"});
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const bool batch = args.front() == "batch";
    std::string warnings;
    for (int i = 0; i < c.warnings; ++i) {
        // A batch names the picture each warning came from, after its progress line.
        warnings += batch ? "imbrica-cli: warning: " + input + ": Empty cluster in KMeans(..)!\n"
                          : kWarning;
    }
    if (batch) {
        EXPECT_EQ(r.err, "[1/1] " + input + "\n" + warnings + "1 done, 0 skipped, 0 failed\n");
        EXPECT_EQ(ReadFile(out + "/failures.tsv").find(input), std::string::npos)
            << ReadFile(out + "/failures.tsv");
    } else {
        EXPECT_EQ(r.err, warnings);
    }
    c.check(r, out);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, KMeansWarningTest,
    ::testing::Values(
        WarningCase{"BinsTwoEmpty", "bins @in --row 3 --bins 3", 2,
                    [](const CliResult& r, const std::string&) {
                        EXPECT_EQ(r.out, "0 empty\n1 empty\n2 202 202\n");
                    }},
        // The range 197 to 206 holds the pixel: black; the empty bins snap no bound.
        WarningCase{"RenderNewVexel",
                    "render @in @out --format pgm --view new-vexel --row 3:202:10 --kmeans "
                    "--bins 3 --snap upper",
                    2,
                    [](const CliResult&, const std::string& out) {
                        EXPECT_EQ(ReadPgm(out, 1, 1), std::vector<int>{0});
                    }},
        WarningCase{"RenderNewVexelEntropy",
                    "render @in @out --format pgm --view new-vexel --row 3:202:10 --kmeans "
                    "--bins 2 --snap lower --entropy",
                    1,
                    [](const CliResult&, const std::string& out) {
                        EXPECT_EQ(ReadPgm(out, 1, 1), std::vector<int>{255});
                    }},
        WarningCase{"Stats", "stats @in --source 3 --row 3:202:10 --kmeans --bins 3", 2,
                    [](const CliResult& r, const std::string&) {
                        EXPECT_NE(r.out.find("inside 1\noutside 0\n"), std::string::npos) << r.out;
                    }},
        WarningCase{"BatchRender",
                    "batch --do render --out-dir @out --ext pgm --view new-vexel --row "
                    "3:202:10 --kmeans --bins 3 @in",
                    2,
                    [](const CliResult&, const std::string& out) {
                        EXPECT_EQ(ReadPgm(out + "/two_clusters_8x4.pgm", 1, 1),
                                  std::vector<int>{0});
                    }},
        WarningCase{"BatchStats",
                    "batch --do stats --out-dir @out --source 3 --row 3:202:10 --kmeans --bins "
                    "3 @in",
                    2,
                    [](const CliResult&, const std::string& out) {
                        const std::string csv = ReadFile(out + "/stats.csv");
                        EXPECT_NE(csv.find("two_clusters_8x4.ppm"), std::string::npos) << csv;
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace imbrica::test
