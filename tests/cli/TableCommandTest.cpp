// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "colour/AttributeSlots.h"
#include "support/FakeUserServices.h"
#include "support/RunCli.h"
#include "table/DecisionTableWriter.h"
#include "table/TableTestSupport.h"

// Runs the table command on a 4 x 3 colour frame and compares the file it writes, byte for byte,
// with a table built in the test. A table starts with its column and line counts, then has one
// line per pixel in row order: the picked attributes and a 0 or 1 decision. Further tests cover
// frame options, agreement with the library's own writer, a full disk, and the progress shown when
// stderr is a terminal. For that last one the tool is spawned directly on a pseudo-terminal, with
// this environment passed on to it.
extern char** environ;

namespace imbrica::test {
namespace {

constexpr int32_t kWidth = 4;
constexpr int32_t kHeight = 3;

// Blue, green, red of pixel (x, y): a spread of values with 0 and 255 among them.
std::vector<uint8_t> TestFrame() {
    std::vector<uint8_t> bgr;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            bgr.push_back(uint8_t(x == 3 ? 255 : 40 * x + 7 * y));
            bgr.push_back(uint8_t(x == 3 ? 255 : 60 * y + 3 * x));
            bgr.push_back(uint8_t(x == 0 && y == 0 ? 0 : 25 * x + 50 * y + 1));
        }
    }
    bgr[0] = bgr[1] = 0;  // pixel (0, 0) black
    return bgr;
}

// HSI intensity, row 3: (B + G + R) / 3 in integers.
int Intensity(const std::vector<uint8_t>& bgr, size_t pixel) {
    // The bytes are widened to int before adding, so the sum cannot wrap, and the division drops
    // the remainder: pixel (3, 0) has 255 + 255 + 76 = 586, which gives 195.
    return (bgr[3 * pixel] + bgr[3 * pixel + 1] + bgr[3 * pixel + 2]) / 3;
}

class TableCommandTest : public ::testing::Test {
protected:
    void SetUp() override { WritePpm(input, kWidth, kHeight, frame); }

    TempDir dir;
    // The space in the name checks that a path travels as one argument, so these tests pass
    // argument vectors and do not split a line into words.
    std::string input = dir.File("frame 4x3.ppm");
    std::vector<uint8_t> frame = TestFrame();
};

TEST_F(TableCommandTest, IntensityRowByHand) {
    const std::string output = dir.File("intensity.tab");
    // Centre 100, width 41 (odd): 59 to 140.
    const CliResult result = RunCli({"table", input, output, "--row", "3:100:41"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");  // not a terminal: no progress
    // One attribute and the decision make 2 columns; 4 x 3 pixels make 12 lines.
    std::string expected = "2 12\r\n";
    for (size_t i = 0; i < size_t(kWidth * kHeight); ++i) {
        const int v = Intensity(frame, i);
        // Both ends count as inside. Pixel (1, 1) has (47 + 63 + 76) / 3 = 62 and gives "62 1";
        // pixel (3, 0) with 195 gives "195 0".
        expected += std::to_string(v) + (59 <= v && v <= 140 ? " 1\r\n" : " 0\r\n");
    }
    EXPECT_EQ(ReadFile(output), expected);
    EXPECT_EQ(FolderEntries(dir.Path()),
              (std::vector<std::string>{"frame 4x3.ppm", "intensity.tab"}));
}

TEST_F(TableCommandTest, NoRowPicked) {
    const std::string output = dir.File("none.txt");
    ASSERT_EQ(RunCli({"table", input, output}).exitCode, 0);
    // With no row picked the decision is the only column, and it is 1 for each pixel because no
    // range excludes any.
    std::string expected = "1 12\r\n";
    for (int i = 0; i < kWidth * kHeight; ++i) {
        expected += "1\r\n";
    }
    EXPECT_EQ(ReadFile(output), expected);
}

// The frame options apply first: the crop keeps columns 1 and 2 of rows 0 and 1, the
// enlargement repeats each pixel 2 x 2, and the table follows the resulting frame's order.
TEST_F(TableCommandTest, FrameOptionsShapeTheTable) {
    const std::string output = dir.File("shaped.tab");
    // The crop gives left, top, right and bottom, the last two exclusive. Width 0 makes an empty
    // range, so each decision is 0.
    const CliResult result =
        RunCli({"table", input, output, "--crop", "1,0,3,2", "--double", "--row", "3:0:0"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string expected = "2 16\r\n";
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Halving undoes the enlargement and the 1 undoes the crop: output pixel (3, 2) comes
            // from column 2 of row 1, index 6.
            const size_t pixel = size_t(y / 2) * kWidth + size_t(1 + x / 2);
            expected += std::to_string(Intensity(frame, pixel)) + " 0\r\n";
        }
    }
    EXPECT_EQ(ReadFile(output), expected);
}

// The command line and the window's path (attribute images, then the writer) give one file.
TEST_F(TableCommandTest, AllNineRowsAsTheLibraryWritesThem) {
    const std::vector<std::string> rows{"1:30:20", "2:128:128", "3:60:33", "4:200:9",  "5:0:1",
                                        "6:90:64", "7:255:2",   "8:17:0",  "9:127:128"};
    std::vector<std::string> args{"table", input, dir.File("cli.tab")};
    for (const std::string& row : rows) {
        args.push_back("--row");
        args.push_back(row);
    }
    const CliResult result = RunCli(args);
    ASSERT_EQ(result.exitCode, 0) << result.err;

    FakeUserServices services;
    AttributeSlots slots;
    CreateAttributeImages(frame.data(), kWidth, kHeight, slots, nullptr, services);
    AttributeSelection selection;
    // The same centres and widths as in the row strings above, with index k for row k + 1. The two
    // lists have to be changed together.
    const int32_t centres[] = {30, 128, 60, 200, 0, 90, 255, 17, 127};
    const int32_t widths[] = {20, 128, 33, 9, 1, 64, 2, 0, 128};
    for (int k = 0; k < kAttributeRowCount; ++k) {
        selection.pixels[size_t(k)] = slots[size_t(k)].GetData();
        selection.ranges[size_t(k)] = RangeOfRow(centres[k], widths[k]);
    }
    const std::string expected = ReferenceTable(selection, kWidth * kHeight);
    EXPECT_EQ(ReadFile(dir.File("cli.tab")), expected);
    // Nine attributes and the decision. This pins the reference itself, which the comparison above
    // cannot do if both sides go wrong in the same way.
    EXPECT_EQ(expected.substr(0, 6), "10 12\r");
}

TEST_F(TableCommandTest, FullDiskKeepsTheOldTable) {
    const std::string disk = dir.File("disk");
    // Four doublings turn 4 x 3 into 64 x 48 pixels, so 3072 lines. Each has two attributes and a
    // decision and takes at least 7 bytes, over 21000 in total against 4096 on the disk.
    TinyDisk tiny(disk, "4k");
    if (!tiny.Mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << tiny.Error();
    }
    const std::string output = disk + "/old.tab";
    { std::ofstream(output, std::ios::binary) << "old table"; }
    // Enlarged 16 x 16 times, 192 x 48 pixels: about 100 KB, far beyond the disk.
    const CliResult result = RunCli({"table", input, output, "--double", "--double", "--double",
                                     "--double", "--row", "3:100:20", "--row", "9:50:50"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("Cannot write file!"), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile(output), "old table");
    EXPECT_EQ(FolderEntries(disk), std::vector<std::string>{"old.tab"});
}

// Runs the tool with stderr on a pseudo-terminal and returns what the terminal showed.
std::string RunOnTerminal(const std::vector<std::string>& args, int& exitCode) {
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        // exitCode is left as the caller set it, so a caller that starts with -1 sees the failure.
        return {};
    }
    // ptsname returns a pointer to static storage, so the name is copied at once.
    const std::string slave = ptsname(master);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Only stderr is the terminal. The slave side is opened in the child alone, so no descriptor
    // in this process keeps it open once the child has ended.
    posix_spawn_file_actions_addopen(&actions, 2, slave.c_str(), O_RDWR | O_NOCTTY, 0);
    std::vector<std::string> argvStrings{IMBRICA_CLI};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvStrings) {
        // These pointers lead into argvStrings, which must not change or go away before the spawn.
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    std::string shown;
    // Returns 0 on success and an error number otherwise; after a failure exitCode again stays
    // untouched.
    if (posix_spawn(&pid, IMBRICA_CLI, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        for (;;) {
            pollfd p{master, POLLIN, 0};
            // Reading goes on while the child runs, because a child whose terminal buffer is full
            // would block and never end. The 100 ms limit lets the loop look at the child even
            // when nothing arrives.
            if (poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
                char buffer[4096];
                const ssize_t n = read(master, buffer, sizeof buffer);
                if (n > 0) {
                    shown.append(buffer, size_t(n));
                    continue;
                }
            }
            // WNOHANG returns at once while the child still runs, so the loop can go back to
            // reading.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                break;
            }
        }
        // What the child wrote just before it ended.
        for (;;) {
            pollfd p{master, POLLIN, 0};
            char buffer[4096];
            ssize_t n = 0;
            // A zero timeout suffices as the child has ended. On Linux, reading a master whose
            // slave side is closed fails once the buffer is empty, which also ends the loop.
            if (poll(&p, 1, 0) <= 0 || (n = read(master, buffer, sizeof buffer)) <= 0) {
                break;
            }
            shown.append(buffer, size_t(n));
        }
        // A child ended by a signal has no exit status and is reported as -1.
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(master);
    return shown;
}

TEST_F(TableCommandTest, ProgressOnATerminal) {
    int exitCode = -1;
    const std::string output = dir.File("watched.tab");
    // The terminal may turn line ends into carriage return and line feed, so the checks below look
    // for pieces within one line.
    const std::string shown =
        RunOnTerminal({"table", input, output, "--row", "3:100:41"}, exitCode);
    ASSERT_EQ(exitCode, 0) << shown;
    EXPECT_NE(shown.find("Preparing attributes.."), std::string::npos) << shown;
    // The label's "&&" shows as "&"; the file name follows on the next line.
    EXPECT_NE(shown.find("Table contains 12 rows & 1 attributes + decision."), std::string::npos)
        << shown;
    EXPECT_NE(shown.find(output), std::string::npos) << shown;
    // Twelve lines, one step each, on the 0 to 100 bar.
    EXPECT_NE(shown.find(" 12%"), std::string::npos) << shown;
    // The bar must stop at the line count, 12, and not run past it.
    EXPECT_EQ(shown.find(" 13%"), std::string::npos) << shown;
    EXPECT_EQ(ReadFile(output).substr(0, 6), "2 12\r\n");
}

}  // namespace
}  // namespace imbrica::test
