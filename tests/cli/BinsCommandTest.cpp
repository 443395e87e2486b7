#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs imbrica-cli with the arguments, capturing stdout and stderr.
CliResult RunCli(const std::string& arguments) {
    const std::string base = testing::TempDir() + "bins_command_run";
    const std::string command =
        std::string(IMBRICA_CLI) + " " + arguments + " >" + base + ".out 2>" + base + ".err";
    const int status = std::system(command.c_str());
    CliResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(base + ".out");
    result.err = ReadFile(base + ".err");
    return result;
}

// A grey PPM: R = G = B, so the HSI intensity (slot 3) of each pixel is its grey level.
std::string WriteGreyPpm(const std::string& name, int w, int h,
                         const std::function<int(int x, int y)>& grey) {
    const std::string path = testing::TempDir() + name;
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const char v = char(grey(x, y));
            out.write(&v, 1).write(&v, 1).write(&v, 1);
        }
    }
    return path;
}

class BinsCommandTest : public testing::Test {
protected:
    void SetUp() override {
        // Left half 10 to 13, right half 200 to 203.
        input = WriteGreyPpm("bins_two_clusters_8x4.ppm", 8, 4,
                             [](int x, int y) { return (x < 4 ? 10 : 200) + (x + y) % 4; });
        if (RunCli("info " + input).exitCode != 0) {
            GTEST_SKIP() << "imbrica-cli cannot read PPM input yet";
        }
    }

    std::string input;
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
        const CliResult r = RunCli("bins " + input + " " + c.arguments);
        EXPECT_EQ(r.exitCode, 0) << c.arguments << "\n" << r.err;
        EXPECT_EQ(r.out, c.expected) << c.arguments;
        EXPECT_EQ(r.err, "") << c.arguments;
    }
}

TEST_F(BinsCommandTest, EmptyBinIsPrintedAndReported) {
    const CliResult r = RunCli("bins " + input + " --row 3 --bins 2 --crop 5,1,6,2");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The one pixel, 202, starts in bin 1 (q = 128); a list of one member gives nothing to
    // the empty bin 0.
    EXPECT_EQ(r.out, "0 empty\n1 202 202\n");
    EXPECT_NE(r.err.find("Empty cluster in KMeans(..)!"), std::string::npos) << r.err;
}

TEST_F(BinsCommandTest, RejectsBadOptions) {
    for (const char* arguments :
         {"--row 3 --bins 33", "--row 3 --bins 0", "--row 10 --bins 2", "--bins 2", "--row 3"}) {
        EXPECT_EQ(RunCli("bins " + input + " " + arguments).exitCode, 2) << arguments;
    }
}

}  // namespace
