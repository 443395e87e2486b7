// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "support/RunCli.h"

// Huge and hostile inputs, made at test time as sparse files (they take no disk space): the
// load reads a bounded prefix of the file and ends with the frame or the failing step's
// message, never a crash and never a scan of the whole file.

namespace imbrica::test {
namespace {

constexpr int64_t kMiB = int64_t{1} << 20;
// What the load may read of any file before it gives up looking for the first picture.
constexpr int64_t kReadBound = 80 * kMiB;

// The first `head` bytes of a fixture, then zeros up to `size` bytes, without writing them.
std::string SparseCopy(const TempDir& dir, const std::string& fixture, size_t head, int64_t size) {
    const std::string bytes =
        ReadFile(std::string(IMBRICA_TEST_DATA) + "/" + fixture).substr(0, head);
    const std::string path = dir.File("huge_" + fixture);
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    EXPECT_EQ(truncate(path.c_str(), off_t(size)), 0);
    return path;
}

struct HugeCase {
    const char* name;
    const char* fixture;
    size_t head;
    int64_t size;
    int exitCode;
    const char* expected;  // stdout on success, a piece of stderr on failure
};

class HugeInputTest : public ::testing::TestWithParam<HugeCase> {};

TEST_P(HugeInputTest, ReadsABoundedPrefixAndNeverCrashes) {
    const HugeCase& c = GetParam();
    TempDir dir;
    const std::string input = SparseCopy(dir, c.fixture, c.head, c.size);
    const CliResult result = RunCli({"info", input});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    if (c.exitCode == 0) {
        // The size line; a clip's timing line follows it.
        EXPECT_EQ(result.out.substr(0, result.out.find('\n') + 1), c.expected);
    } else {
        EXPECT_NE(result.err.find(c.expected), std::string::npos) << result.err;
    }
    RecordProperty("bytesRead", std::to_string(result.bytesRead));
    if (result.bytesRead >= 0) {
        EXPECT_LT(result.bytesRead, kReadBound);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HugeInputTest,
    ::testing::Values(
        // A sequence header and the first picture's slices, then no start code for 256 MB:
        // FFmpeg's stream-info probing crashes on the whole of it, the picture is at the start.
        HugeCase{"ElementaryStreamPaddedTo256MB", "elementary_first_frame_red_32x24.m1v", 60,
                 256 * kMiB, 0, "32 24\n"},
        // 2 KB of a program stream whose first picture never ends, then 2 GB of nothing.
        HugeCase{"ProgramStreamThen2GBOfZeros", "program_stream_first_frame_red_32x24.mpg", 2048,
                 2048 * kMiB, 1, "Error while retreiving BitmapBits."},
        // A complete picture near the start of a large clip still loads.
        HugeCase{"ElementaryStreamWholeThen1GB", "elementary_first_frame_red_32x24.m1v", 373,
                 1024 * kMiB, 0, "32 24\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace imbrica::test
