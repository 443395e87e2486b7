// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunCli.h"
#include "support/SmallGrid.h"

namespace imbrica::test {
namespace {

// Runs the sweep command on a small grey picture and checks its output against other commands and
// formats instead of stored numbers. The CSV is compared row by row with what stats prints at the
// same threshold, then serves as the reference for the JSON and for the written file. Arguments
// that cannot work must end with the right exit code and message. The fixture writes the picture
// afresh for each test, and the helpers split or read the results for comparison.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Binary mode keeps line endings as they were written; a file that cannot be opened reads as an
// empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SweepCommandTest : public testing::Test {
protected:
    void SetUp() override {
        // A gradient with noise over 21 x 13, so blocks at the edges are cut and many values
        // occur.
        WriteGreyPpm(input, 21, 13, [](int x, int y) { return (x * 37 + y * 11 + x * y) % 256; });
    }

    // The input path goes straight after the command, so a bare path among the arguments, as in
    // the last refusal case, lands as OUTPUT.
    CliResult Run(const std::string& command, const std::string& arguments) {
        return RunCli(Words(command + " " + input + " " + arguments));
    }

    // Must stay declared before input, whose initializer calls it.
    TempDir dir;
    std::string input = dir.File("gradient_21x13.ppm");
};

// Every row against stats at its threshold: the same names and values, in the same order.
TEST_F(SweepCommandTest, EachRowIsWhatStatsPrints) {
    for (const char* grid : {"--block-height 3 --block-width 4 --shift-y 1 --shift-x 3",
                             "--block-height 5 --block-width 2 --all-shifts"}) {
        const CliResult sweep = Run("sweep", std::string("--source 3 ") + grid);
        ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
        const std::vector<std::string> lines = Lines(sweep.out);
        // One header line and one row for each threshold from 0 to 255.
        ASSERT_EQ(lines.size(), 257u);
        ASSERT_EQ(lines[0], "threshold,pixels,dark,lower,upper,boundary,accuracy,roughness");
        for (int t : {0, 1, 40, 128, 200, 255}) {
            const CliResult stats = Run(
                "stats", std::string("--source 3 --threshold ") + std::to_string(t) + " " + grid);
            ASSERT_EQ(stats.exitCode, 0) << stats.err;
            std::string expected = std::to_string(t);
            for (const std::string& line : Lines(stats.out)) {
                // Keeps what follows the first space: "dark 10" adds ",10".
                expected += "," + line.substr(line.find(' ') + 1);
            }
            // The header sits at index 0, so threshold 40 is at index 41.
            EXPECT_EQ(lines[size_t(t) + 1], expected) << grid;
        }
    }
}

// The JSON object holds the CSV's columns, value for value; OUTPUT gets the same bytes as
// standard output.
TEST_F(SweepCommandTest, JsonAndOutputFileAgreeWithTheCsv) {
    const CliResult csv = Run("sweep", "--source 3 --block-height 2 --block-width 3");
    const CliResult json = Run("sweep", "--source 3 --block-height 2 --block-width 3 --json");
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const std::vector<std::string> lines = Lines(csv.out);
    std::istringstream header(lines[0]);
    int column = 0;
    for (std::string name; std::getline(header, name, ','); ++column) {
        std::string values;
        for (size_t i = 1; i < lines.size(); ++i) {
            std::istringstream cells(lines[i]);
            std::string cell;
            // Reads cells from the left and keeps the last one: for column 1 the threshold is read
            // first, then overwritten by pixels.
            for (int c = 0; c <= column; ++c) {
                std::getline(cells, cell, ',');
            }
            values += (i == 1 ? "" : ", ") + cell;
        }
        // The closing bracket makes a list with extra values fail too.
        EXPECT_NE(json.out.find("\"" + name + "\": [" + values + "]"), std::string::npos) << name;
    }
    // Without this count, an empty header would skip the loop and pass unchecked.
    EXPECT_EQ(column, 8);

    const std::string file = dir.File("curve.csv");
    const CliResult written = RunCli(
        Words("sweep " + input + " " + file + " --source 3 --block-height 2 --block-width 3"));
    ASSERT_EQ(written.exitCode, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(Slurp(file), csv.out);
}

// Unusable arguments end with 2, an output that cannot be written with 1.
TEST_F(SweepCommandTest, RefusesWhatItCannotDo) {
    const struct {
        const char* arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        // Every threshold is swept: there is none to give.
        {"--source 3 --threshold 100", 2, "--threshold"},
        {"--block-height 2", 2, "sweep: needs --source"},
        {"--source rgb", 2, "not an attribute slot"},
        {"--source 3 --shift-x 2", 2, "--shift-x: shift x must be 0 to 1, got 2"},
        {"--source 3 /nonexistent-folder/curve.csv", 1,
         "Cannot write /nonexistent-folder/curve.csv"},
    };
    for (const auto& c : cases) {
        const CliResult r = Run("sweep", c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << "\n" << r.err;
        // A refused run must leave standard output empty, without even a header.
        EXPECT_EQ(r.out, "") << c.arguments;
    }
}

}  // namespace
}  // namespace imbrica::test
