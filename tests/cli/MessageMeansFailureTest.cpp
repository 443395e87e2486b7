// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/RunCli.h"
#include "table/TableTestSupport.h"

namespace imbrica::test {
namespace {

// Runs the command-line tool once for each pairing of a subcommand case and a memory cap, and
// checks that exit code, stderr, standard output and output file tell the same story. The fixture
// writes one input picture into a folder; the test body puts real paths into the case's arguments,
// then walks the caps upwards in that same folder. What one run leaves is still there at the next,
// so the output file is reset before each run. The walk must meet both a failure and a success.
constexpr uint64_t kMiB = uint64_t{1} << 20;
// The cases are built when the tests are registered, before a fixture has its folder, so they
// carry these marks in place of paths.
constexpr const char* kInput = "@in";
constexpr const char* kOutput = "@out";

struct CommandCase {
    const char* name;
    std::vector<std::string> args;  // after the subcommand's INPUT (and OUTPUT, where it has one)
    const char* output;             // the file written, or nullptr for standard output
};

// Every subcommand, on a frame enlarged to 4000 x 3000, under address-space caps from too
// small to enough: a message on stderr comes exactly with exit code 1, and then the output file
// is the old one and nothing went to standard output.
class MessageMeansFailureTest : public ::testing::TestWithParam<CommandCase> {
protected:
    void SetUp() override {
        if (BuiltWithAddressSanitizer()) {
            GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under a cap";
        }
        std::vector<uint8_t> frame;
        for (int y = 0; y < 375; ++y) {
            for (int x = 0; x < 500; ++x) {
                // The casts keep the low eight bits: x = 300 becomes 44, and with y = 200 the
                // product 60000 becomes 96.
                frame.insert(frame.end(), {uint8_t(x), uint8_t(y), uint8_t(x * y)});
            }
        }
        WritePpm(input, 500, 375, frame);
    }

    TempDir dir;
    // Members are initialised in the order they are declared, so dir has to stay above input.
    std::string input = dir.File("gradient_500x375.ppm");
};

TEST_P(MessageMeansFailureTest, UnderEveryCap) {
    const CommandCase& c = GetParam();
    // Empty stands for standard output from here on; the checks below choose by output.empty().
    const std::string output = c.output ? dir.File(c.output) : std::string();
    std::vector<std::string> args;
    for (const std::string& arg : c.args) {
        args.push_back(arg == kInput ? input : arg == kOutput ? output : arg);
    }
    for (const char* big : {"--double", "--double", "--double"}) {
        args.push_back(big);
    }
    bool sawFailure = false, sawSuccess = false;
    for (uint64_t mib : {208, 224, 256, 288, 320, 384, 512, 768, 1024, 2048}) {
        if (!output.empty()) {
            // The unnamed stream is destroyed at the end of this statement, so the text is on file
            // before the tool starts. A success under an earlier cap would otherwise leave its
            // result here.
            std::ofstream(output, std::ios::binary) << "old";
        }
        const CliResult r = RunCli(args, mib * kMiB);
        const std::string at = std::to_string(mib) + " MiB: ";
        ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << at << r.exitCode << " " << r.err;
        // Holds in both directions: a failure without a message fails the test, and so does a
        // success that prints a warning.
        EXPECT_EQ(r.err.empty(), r.exitCode == 0) << at << r.err;
        if (r.exitCode == 1) {
            sawFailure = true;
            EXPECT_TRUE(r.out.empty()) << at << r.out.substr(0, 200);
            if (!output.empty()) {
                EXPECT_TRUE(ReadFile(output) == "old") << at << "the output file changed";
            }
        } else {
            sawSuccess = true;
            EXPECT_TRUE(output.empty() ? !r.out.empty() : ReadFile(output) != "old") << at;
        }
        std::vector<std::string> entries = FolderEntries(dir.Path());
        // The input alone, or the input and the output, which exists even after a failure because
        // it was written before the run.
        EXPECT_EQ(entries.size(), output.empty() ? 1u : 2u) << at << "a temporary file was left";
    }
    // Without these two flags the loop could pass with one of its branches never taken.
    EXPECT_TRUE(sawFailure) << "no cap was small enough";
    EXPECT_TRUE(sawSuccess) << "no cap was large enough";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MessageMeansFailureTest,
    ::testing::Values(
        CommandCase{"Info", {"info", kInput}, nullptr},
        CommandCase{"RenderRgb", {"render", kInput, kOutput}, "out.ppm"},
        CommandCase{"RenderMedianMosaic",
                    {"render", kInput, kOutput, "--view", "mosaic", "--source", "3",
                     "--aggregate", "median", "--block-height", "16", "--block-width", "16"},
                    "out.png"},
        CommandCase{"RenderAllShiftsUpper",
                    {"render", kInput, kOutput, "--view", "upper", "--source", "9",
                     "--all-shifts", "--block-height", "4", "--block-width", "4"},
                    "out.pgm"},
        CommandCase{"RenderNewVexelEntropy",
                    {"render", kInput, kOutput, "--view", "new-vexel", "--row", "9:120:60",
                     "--row", "2:100:80", "--bins", "8", "--kmeans", "--snap", "upper",
                     "--entropy"},
                    "out.pgm"},
        CommandCase{"Bins", {"bins", kInput, "--row", "9", "--bins", "32"}, nullptr},
        CommandCase{"Table",
                    {"table", kInput, kOutput, "--row", "1:100:50", "--row", "9:120:60"},
                    "out.tab"},
        CommandCase{"Stats",
                    {"stats", kInput, "--source", "9", "--all-shifts", "--row", "9:120:60",
                     "--json"},
                    nullptr},
        CommandCase{"Histogram", {"histogram", kInput, "--source", "5"}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace imbrica::test
