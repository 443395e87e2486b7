// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "frame/CgroupMemory.h"
#include "support/RunCli.h"

namespace imbrica::test {
namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kNone = UINT64_MAX;

// The files of one fake system: path below the root, then the text.
using Files = std::map<std::string, std::string>;

struct CgroupCase {
    const char* name;
    Files files;
    uint64_t headroom;
};

// A mountinfo line of a cgroup mount: ROOT mounted at FOLDER.
std::string MountLine(const std::string& root, const std::string& folder, const std::string& type,
                      const std::string& options) {
    return "30 25 0:26 " + root + " " + folder + " rw,nosuid - " + type + " cgroup " + options +
           "\n";
}

const std::string kV1Mounts =
    "25 1 8:1 / / rw - ext4 /dev/sda1 rw\n" +
    MountLine("/", "/sys/fs/cgroup/memory", "cgroup", "rw,memory") +
    MountLine("/", "/sys/fs/cgroup/cpu,cpuacct", "cgroup", "rw,cpu,cpuacct");

class CgroupMemoryTest : public ::testing::TestWithParam<CgroupCase> {
protected:
    void SetUp() override {
        for (const auto& [path, text] : GetParam().files) {
            const std::filesystem::path file = dir.Path() + path;
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file) << text;
        }
    }

    TempDir dir;
};

TEST_P(CgroupMemoryTest, HeadroomOfTheTightestGroup) {
    EXPECT_EQ(CgroupMemoryHeadroom(CCgroupFiles(dir.Path())), GetParam().headroom);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CgroupMemoryTest,
    ::testing::Values(
        CgroupCase{"NothingToRead", {}, kNone},
        // v2 alone: 300 MiB, of which 100 are charged and 40 inactive file pages that the
        // kernel drops before it kills; the parent's 1 GiB leaves more room.
        CgroupCase{
            "V2",
            {{"/proc/self/cgroup", "0::/job/task\n"},
             {"/proc/self/mountinfo", MountLine("/", "/sys/fs/cgroup", "cgroup2", "rw,nsdelegate")},
             {"/sys/fs/cgroup/job/task/memory.max", std::to_string(300 * kMiB) + "\n"},
             {"/sys/fs/cgroup/job/task/memory.current", std::to_string(100 * kMiB)},
             {"/sys/fs/cgroup/job/task/memory.stat",
              "anon 62914560\nfile 44040192\ninactive_file " + std::to_string(40 * kMiB) +
                  "\nactive_file 0\n"},
             {"/sys/fs/cgroup/job/memory.max", std::to_string(1024 * kMiB)},
             {"/sys/fs/cgroup/job/memory.current", std::to_string(100 * kMiB)}},
            240 * kMiB},
        // A parent whose limit is nearer than the group's own ("max": none).
        CgroupCase{"V2ParentTighter",
                   {{"/proc/self/cgroup", "0::/job/task\n"},
                    {"/proc/self/mountinfo", MountLine("/", "/sys/fs/cgroup", "cgroup2", "rw")},
                    {"/sys/fs/cgroup/job/task/memory.max", "max\n"},
                    {"/sys/fs/cgroup/job/task/memory.current", std::to_string(10 * kMiB)},
                    {"/sys/fs/cgroup/job/memory.max", std::to_string(64 * kMiB)},
                    {"/sys/fs/cgroup/job/memory.current", std::to_string(60 * kMiB)}},
                   4 * kMiB},
        // v1 with the v2 hierarchy beside it holding no controller (a hybrid system): the
        // memory controller's 300 MiB less what is charged and cannot be dropped, the v1 "no
        // limit" value above it.
        CgroupCase{"V1Hybrid",
                   {{"/proc/self/cgroup",
                     "9:name=systemd:/\n4:memory:/runner/job\n2:cpu,cpuacct:/runner/job\n0::/\n"},
                    {"/proc/self/mountinfo",
                     kV1Mounts + MountLine("/", "/sys/fs/cgroup/unified", "cgroup2", "rw")},
                    {"/sys/fs/cgroup/memory/runner/job/memory.limit_in_bytes",
                     std::to_string(300 * kMiB) + "\n"},
                    {"/sys/fs/cgroup/memory/runner/job/memory.usage_in_bytes",
                     std::to_string(120 * kMiB) + "\n"},
                    {"/sys/fs/cgroup/memory/runner/job/memory.stat",
                     "cache 1000\ninactive_file 5\ntotal_inactive_file " +
                         std::to_string(20 * kMiB) + "\n"},
                    {"/sys/fs/cgroup/memory/runner/memory.limit_in_bytes", "9223372036854771712\n"},
                    {"/sys/fs/cgroup/memory/runner/memory.usage_in_bytes", "1\n"},
                    {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}},
                   200 * kMiB},
        CgroupCase{"V1OverTheLimit",
                   {{"/proc/self/cgroup", "4:memory:/job\n"},
                    {"/proc/self/mountinfo", kV1Mounts},
                    {"/sys/fs/cgroup/memory/job/memory.limit_in_bytes", "1000\n"},
                    {"/sys/fs/cgroup/memory/job/memory.usage_in_bytes", "5000\n"}},
                   0},
        // Inside a container the mount's root is the container's group: the path below it is
        // what /proc/self/cgroup names after that root.
        CgroupCase{"V1MountedGroup",
                   {{"/proc/self/cgroup", "4:memory:/docker/abc/sub\n"},
                    {"/proc/self/mountinfo",
                     MountLine("/docker/abc", "/sys/fs/cgroup/memory", "cgroup", "rw,memory")},
                    {"/sys/fs/cgroup/memory/sub/memory.limit_in_bytes", std::to_string(50 * kMiB)},
                    {"/sys/fs/cgroup/memory/sub/memory.usage_in_bytes", "0"},
                    {"/sys/fs/cgroup/memory/memory.limit_in_bytes", std::to_string(20 * kMiB)},
                    {"/sys/fs/cgroup/memory/memory.usage_in_bytes", std::to_string(5 * kMiB)}},
                   15 * kMiB},
        // In a cgroup namespace the path may lie outside the mounted group: the mount's own
        // files are the process's group. A mount point with a space is escaped in mountinfo.
        CgroupCase{"V2NamespaceAndEscapedMount",
                   {{"/proc/self/cgroup", "0::/../outside\n"},
                    {"/proc/self/mountinfo",
                     MountLine("/inner", "/sys/fs/my\\040cgroup", "cgroup2", "rw")},
                    {"/sys/fs/my cgroup/memory.max", std::to_string(8 * kMiB)},
                    {"/sys/fs/my cgroup/memory.current", std::to_string(3 * kMiB)}},
                   5 * kMiB}),
    [](const auto& info) { return std::string(info.param.name); });

// Combined version 1 controllers, a group whose hierarchy is not mounted, and none at all.
TEST(CgroupMemory, FoldersRunUpToTheMount) {
    TempDir dir;
    std::filesystem::create_directories(dir.Path() + "/proc/self");
    std::ofstream(dir.File("proc/self/cgroup")) << "3:cpuset:/x\n2:cpu,cpuacct:/a/b/c\n0::/u/v\n";
    std::ofstream(dir.File("proc/self/mountinfo"))
        << kV1Mounts << MountLine("/", "/sys/fs/cgroup/unified", "cgroup2", "rw");
    const CCgroupFiles files(dir.Path());
    const std::string cpu = dir.Path() + "/sys/fs/cgroup/cpu,cpuacct";
    EXPECT_EQ(files.FoldersUpwards("cpuacct"),
              (std::vector<std::string>{cpu + "/a/b/c", cpu + "/a/b", cpu + "/a", cpu}));
    const std::string unified = dir.Path() + "/sys/fs/cgroup/unified";
    EXPECT_EQ(files.FoldersUpwards(),
              (std::vector<std::string>{unified + "/u/v", unified + "/u", unified}));
    EXPECT_TRUE(files.FoldersUpwards("memory").empty());
    EXPECT_TRUE(files.FoldersUpwards("cpuset").empty());
}

}  // namespace
}  // namespace imbrica::test
