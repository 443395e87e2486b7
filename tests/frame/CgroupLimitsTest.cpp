// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "frame/CgroupLimits.h"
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
    double cpus;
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

class CgroupLimitsTest : public ::testing::TestWithParam<CgroupCase> {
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

TEST_P(CgroupLimitsTest, ReadsTheTightestLevel) {
    const CCgroupLimits limits(dir.Path());
    EXPECT_EQ(limits.MemoryHeadroom(), GetParam().headroom);
    EXPECT_DOUBLE_EQ(limits.CpuQuota(), GetParam().cpus);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CgroupLimitsTest,
    ::testing::Values(
        CgroupCase{"NothingToRead", {}, kNone, 0},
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
             {"/sys/fs/cgroup/job/task/cpu.max", "max 100000\n"},
             {"/sys/fs/cgroup/job/memory.max", std::to_string(1024 * kMiB)},
             {"/sys/fs/cgroup/job/memory.current", std::to_string(100 * kMiB)},
             {"/sys/fs/cgroup/job/cpu.max", "250000 100000\n"}},
            240 * kMiB,
            2.5},
        // A parent whose limit is nearer than the group's own.
        CgroupCase{"V2ParentTighter",
                   {{"/proc/self/cgroup", "0::/job/task\n"},
                    {"/proc/self/mountinfo", MountLine("/", "/sys/fs/cgroup", "cgroup2", "rw")},
                    {"/sys/fs/cgroup/job/task/memory.max", "max\n"},
                    {"/sys/fs/cgroup/job/task/memory.current", std::to_string(10 * kMiB)},
                    {"/sys/fs/cgroup/job/memory.max", std::to_string(64 * kMiB)},
                    {"/sys/fs/cgroup/job/memory.current", std::to_string(60 * kMiB)}},
                   4 * kMiB,
                   0},
        // v1 with the v2 hierarchy beside it holding no controller (a hybrid system): the
        // memory controller's 300 MiB less what is charged and cannot be dropped, the v1 "no
        // limit" value above it, and a CPU quota of half a processor.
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
                    {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
                    {"/sys/fs/cgroup/cpu,cpuacct/runner/job/cpu.cfs_quota_us", "50000\n"},
                    {"/sys/fs/cgroup/cpu,cpuacct/runner/job/cpu.cfs_period_us", "100000\n"},
                    {"/sys/fs/cgroup/cpu,cpuacct/runner/cpu.cfs_quota_us", "-1\n"},
                    {"/sys/fs/cgroup/cpu,cpuacct/runner/cpu.cfs_period_us", "100000\n"}},
                   200 * kMiB,
                   0.5},
        CgroupCase{"V1OverTheLimit",
                   {{"/proc/self/cgroup", "4:memory:/job\n"},
                    {"/proc/self/mountinfo", kV1Mounts},
                    {"/sys/fs/cgroup/memory/job/memory.limit_in_bytes", "1000\n"},
                    {"/sys/fs/cgroup/memory/job/memory.usage_in_bytes", "5000\n"}},
                   0,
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
                   15 * kMiB,
                   0},
        // In a cgroup namespace the path may lie outside the mounted group: the mount's own
        // files are the process's group. A mount point with a space is escaped in mountinfo.
        CgroupCase{"V2NamespaceAndEscapedMount",
                   {{"/proc/self/cgroup", "0::/../outside\n"},
                    {"/proc/self/mountinfo",
                     MountLine("/inner", "/sys/fs/my\\040cgroup", "cgroup2", "rw")},
                    {"/sys/fs/my cgroup/memory.max", std::to_string(8 * kMiB)},
                    {"/sys/fs/my cgroup/memory.current", std::to_string(3 * kMiB)},
                    {"/sys/fs/my cgroup/cpu.max", "150000 100000"}},
                   5 * kMiB,
                   1.5},
        // Without mountinfo the groups are looked for where systemd mounts them.
        CgroupCase{"V2WithoutMountinfo",
                   {{"/proc/self/cgroup", "0::/a\n"},
                    {"/sys/fs/cgroup/a/memory.max", std::to_string(9 * kMiB)},
                    {"/sys/fs/cgroup/a/memory.current", std::to_string(2 * kMiB)}},
                   7 * kMiB,
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CgroupLimits, GroupFoldersRunUpToTheMount) {
    TempDir dir;
    std::filesystem::create_directories(dir.Path() + "/proc/self");
    std::ofstream(dir.File("proc/self/cgroup")) << "3:cpuset:/x\n2:cpu,cpuacct:/a/b/c\n0::/u/v\n";
    std::ofstream(dir.File("proc/self/mountinfo"))
        << kV1Mounts << MountLine("/", "/sys/fs/cgroup/unified", "cgroup2", "rw");
    const CCgroupLimits limits(dir.Path() + "/");
    EXPECT_EQ(limits.GroupFolders("cpuacct"),
              (std::vector<std::string>{
                  "/sys/fs/cgroup/cpu,cpuacct/a/b/c", "/sys/fs/cgroup/cpu,cpuacct/a/b",
                  "/sys/fs/cgroup/cpu,cpuacct/a", "/sys/fs/cgroup/cpu,cpuacct"}));
    EXPECT_EQ(limits.GroupFolders(""),
              (std::vector<std::string>{"/sys/fs/cgroup/unified/u/v", "/sys/fs/cgroup/unified/u",
                                        "/sys/fs/cgroup/unified"}));
    // No group of that controller, and a group whose hierarchy is not mounted.
    EXPECT_TRUE(limits.GroupFolders("memory").empty());
    EXPECT_TRUE(limits.GroupFolders("cpuset").empty());
}

TEST(CgroupLimits, LimitNumbers) {
    EXPECT_EQ(CCgroupLimits::LimitNumber("max\n"), kNone);
    EXPECT_EQ(CCgroupLimits::LimitNumber("-1\n"), kNone);
    EXPECT_EQ(CCgroupLimits::LimitNumber(""), kNone);
    EXPECT_EQ(CCgroupLimits::LimitNumber("9223372036854771712\n"), kNone);
    EXPECT_EQ(CCgroupLimits::LimitNumber("314572800\n"), 314572800u);
    EXPECT_EQ(CCgroupLimits::LimitNumber("50000 100000\n"), 50000u);
}

}  // namespace
}  // namespace imbrica::test
