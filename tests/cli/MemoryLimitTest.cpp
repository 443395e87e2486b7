// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/RunCli.h"

namespace imbrica::test {
namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

// Runs under a capped address space end either with their normal result or with exit code 1
// and a refusal: the work that cannot fit refused before it starts ("... needs about ...; about
// ... is available."), or "Low memory!" where an allocation fails all the same. Never a crash,
// never a failure that exits with 0.
class MemoryLimitTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (BuiltWithAddressSanitizer()) {
            GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under a cap";
        }
        std::vector<uint8_t> frame;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                frame.insert(frame.end(), {uint8_t(x), uint8_t(y), uint8_t(x * y)});
            }
        }
        WritePpm(input, kWidth, kHeight, frame);
    }

    // Every run either succeeds (as `succeeded` judges it) or reports the lack of memory; the
    // smallest cap must fail that way and the largest must succeed, so both paths are seen. In
    // between, a larger cap may fail where a smaller one passed: with more room the allocator
    // reserves an arena of address space for each worker thread. The program itself, with FFmpeg's
    // libraries mapped, needs about 200 MiB of address space.
    void Sweep(const std::vector<std::string>& args,
               const std::function<bool(const CliResult&)>& succeeded) {
        const std::vector<uint64_t> caps{224, 256, 288, 320, 384, 512, 768, 1024, 2048};
        for (uint64_t mib : caps) {
            const CliResult result = RunCli(args, mib * kMiB);
            if (result.exitCode == 0) {
                EXPECT_TRUE(succeeded(result)) << mib << " MiB: " << result.out;
            } else {
                EXPECT_EQ(result.exitCode, 1) << mib << " MiB: " << result.err;
                EXPECT_TRUE(ReportsLackOfMemory(result.err)) << mib << " MiB: " << result.err;
            }
            if (mib == caps.front()) {
                EXPECT_NE(result.exitCode, 0) << "the smallest cap succeeded";
            } else if (mib == caps.back()) {
                EXPECT_EQ(result.exitCode, 0) << "the largest cap failed: " << result.err;
            }
        }
    }

    static bool ReportsLackOfMemory(const std::string& err) {
        return err.find("Low memory!") != std::string::npos ||
               (err.find(" about ") != std::string::npos &&
                err.find(" is available.") != std::string::npos);
    }

    static constexpr int kWidth = 500, kHeight = 375;
    TempDir dir;
    std::string input = dir.File("gradient_500x375.ppm");
};

TEST_F(MemoryLimitTest, DoublingBeyondTheMemoryIsRefusedBeforeItStarts) {
    std::vector<std::string> args{"info", input};
    for (int i = 0; i < 8; ++i) {
        args.push_back("--double");  // 128000 x 96000 pixels: far beyond any cap below
    }
    for (uint64_t mib : {256, 1024}) {
        const CliResult result = RunCli(args, mib * kMiB);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_NE(result.err.find("The enlarged picture needs about "), std::string::npos)
            << result.err;
        EXPECT_TRUE(result.out.empty());
    }
}

// Somewhere between the caps, the 4000 x 3000 frame fits and its nine attribute images do
// not: "table" then refuses them before it starts, naming what they need, while the same
// frame's "info" succeeds.
TEST_F(MemoryLimitTest, AttributeImagesThatCannotFitAreRefusedBeforeTheyStart) {
    const std::string output = dir.File("large.tab");
    bool refusedWhileTheFrameFits = false;
    for (uint64_t mib = 224; mib <= 1024 && !refusedWhileTheFrameFits; mib += 16) {
        const CliResult info =
            RunCli({"info", input, "--double", "--double", "--double"}, mib * kMiB);
        if (info.exitCode != 0) {
            continue;
        }
        EXPECT_EQ(info.out, "4000 3000\n");
        // Every row picked: the table needs all nine attribute images.
        std::vector<std::string> args{"table", input, output, "--double", "--double", "--double"};
        for (int row = 1; row <= 9; ++row) {
            args.insert(args.end(), {"--row", std::to_string(row) + ":100:50"});
        }
        const CliResult table = RunCli(args, mib * kMiB);
        EXPECT_TRUE(table.exitCode == 0 || table.exitCode == 1) << mib << " MiB: " << table.err;
        if (table.exitCode == 1 &&
            table.err.find("The attribute images need about ") != std::string::npos) {
            EXPECT_NE(table.err.find(" is available."), std::string::npos) << table.err;
            refusedWhileTheFrameFits = true;
        }
    }
    EXPECT_TRUE(refusedWhileTheFrameFits);
}

TEST_F(MemoryLimitTest, KMeansOnALargeFrame) {
    Sweep({"bins", input, "--double", "--double", "--double", "--row", "9", "--bins", "32"},
          [](const CliResult& r) { return std::count(r.out.begin(), r.out.end(), '\n') == 32; });
}

TEST_F(MemoryLimitTest, TableOnALargeFrame) {
    const std::string output = dir.File("large.tab");
    Sweep({"table", input, output, "--double", "--double", "--double", "--row", "1:100:50", "--row",
           "9:120:60"},
          [&](const CliResult&) {
              // 4000 x 3000 pixels: the header counts them.
              return ReadFile(output).rfind("3 12000000\r\n", 0) == 0;
          });
}

TEST_F(MemoryLimitTest, NewVexelWithKMeansOnALargeFrame) {
    const std::string output = dir.File("large.pgm");
    Sweep({"render", input, output, "--double", "--double", "--double", "--view", "new-vexel",
           "--row", "9:120:60", "--bins", "8", "--kmeans", "--snap", "upper", "--entropy"},
          [&](const CliResult&) { return ReadFile(output).size() == 12000000 + 17; });
}

}  // namespace
}  // namespace imbrica::test
