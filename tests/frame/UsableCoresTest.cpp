// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sched.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "frame/CgroupFiles.h"
#include "frame/UsableCores.h"

namespace imbrica::test {
namespace {

namespace fs = std::filesystem;

// A system root of its own: /proc/self/cgroup, /proc/self/mountinfo and the groups' files, each
// given by its path below the root.
struct CgroupCase {
    // Serves as the test's name and as part of its folder's name, so it must be unique and hold
    // only letters, digits and underscores.
    const char* name;
    // Paths have no leading slash: joined to the root, an absolute path would replace it and name
    // the real system's file.
    std::vector<std::pair<std::string, std::string>> files;
    int quotaCores;  // 0: none
};

// The fourth field is the group the mount shows as its top, the fifth the mount point; the type
// follows the lone dash.
const char* const kUnifiedMount =
    "30 23 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 rw\n";
// Version 1 mounts controllers separately, so the quota has to be found under the mount with cpu
// among its options, not under memory or the tmpfs above them.
const char* const kV1Mounts =
    "25 23 0:22 / /sys/fs/cgroup rw - tmpfs tmpfs ro,mode=755\n"
    "31 25 0:27 / /sys/fs/cgroup/memory rw,nosuid shared:8 - cgroup cgroup rw,memory\n"
    "32 25 0:28 / /sys/fs/cgroup/cpu,cpuacct rw,nosuid shared:9 - cgroup cgroup rw,cpu,cpuacct\n";

// The expected cores are quota / period, rounded up: 250000 / 100000 gives 3, and 50000 / 100000
// gives 1. A quota of "max" or -1 sets no limit, which counts as 0 here.
std::vector<CgroupCase> Cases() {
    // In TighterQuotaAbove the group itself grants 8 cores but its parent 3, and the smaller one
    // holds. In ContainerMountedAtItsGroup the mount's own root /kube/pod7 is taken off
    // /kube/pod7/app, which leaves /app below the mount point. The \040 in MountPointWithASpace is
    // mountinfo's octal escape for a space.
    return {
        {"NoControlGroups", {}, 0},
        {"UnifiedWithoutQuota",
         {{"proc/self/cgroup", "0::/user.slice/app\n"},
          {"proc/self/mountinfo", kUnifiedMount},
          {"sys/fs/cgroup/user.slice/app/cpu.max", "max 100000\n"}},
         0},
        // 1.5 periods a period keep a second core partly busy.
        {"UnifiedQuotaRoundsUp",
         {{"proc/self/cgroup", "0::/app\n"},
          {"proc/self/mountinfo", kUnifiedMount},
          {"sys/fs/cgroup/app/cpu.max", "150000 100000\n"}},
         2},
        {"TighterQuotaAbove",
         {{"proc/self/cgroup", "0::/pods/pod1/app\n"},
          {"proc/self/mountinfo", kUnifiedMount},
          {"sys/fs/cgroup/pods/pod1/app/cpu.max", "800000 100000\n"},
          {"sys/fs/cgroup/pods/pod1/cpu.max", "300000 100000\n"},
          {"sys/fs/cgroup/pods/cpu.max", "max 100000\n"}},
         3},
        // A container sees its own group as the hierarchy's root, and nothing above it.
        {"ContainerMountedAtItsGroup",
         {{"proc/self/cgroup", "0::/kube/pod7/app\n"},
          {"proc/self/mountinfo",
           "40 30 0:26 /kube/pod7 /sys/fs/cgroup ro,nosuid - cgroup2 cgroup2 rw\n"},
          {"sys/fs/cgroup/app/cpu.max", "max 100000\n"},
          {"sys/fs/cgroup/cpu.max", "50000 100000\n"}},
         1},
        {"MountPointWithASpace",
         {{"proc/self/cgroup", "0::/\n"},
          {"proc/self/mountinfo",
           "30 23 0:26 / /mnt/control\\040groups rw shared:4 - cgroup2 none rw\n"},
          {"mnt/control groups/cpu.max", "400000 200000\n"}},
         2},
        {"VersionOneQuota",
         {{"proc/self/cgroup", "5:memory:/job\n4:cpu,cpuacct:/job\n0::/\n"},
          {"proc/self/mountinfo", kV1Mounts},
          {"sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "250000\n"},
          {"sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"},
          {"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
          {"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"}},
         3},
        {"VersionOneWithoutQuota",
         {{"proc/self/cgroup", "4:cpu,cpuacct:/job\n"},
          {"proc/self/mountinfo", kV1Mounts},
          {"sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "-1\n"},
          {"sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}},
         0},
        // The unified hierarchy's line is there, but only the version 1 one is mounted.
        {"UnifiedLineWithoutItsMount",
         {{"proc/self/cgroup", "0::/app\n"},
          {"proc/self/mountinfo", kV1Mounts},
          {"sys/fs/cgroup/app/cpu.max", "100000 100000\n"}},
         0},
    };
}

class CgroupQuotaTest : public ::testing::TestWithParam<CgroupCase> {
protected:
    void SetUp() override {
        // The process id and the case name keep test processes and cases that run side by side out
        // of each other's trees.
        m_root = fs::temp_directory_path() /
                 ("imbrica-cgroup-" + std::to_string(getpid()) + "-" + GetParam().name);
        // A tree left by an earlier process with the same id could add quota files that the case
        // does not list.
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        for (const auto& [path, text] : GetParam().files) {
            const fs::path file = m_root / path;
            // An ofstream makes no folders. The temporary stream below is closed at the end of its
            // statement, so the text is on file before the test reads it.
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << text;
        }
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path m_root;
};

TEST_P(CgroupQuotaTest, QuotaGivesTheCoresOfTheTightestGroup) {
    const CCgroupFiles files(m_root.string());
    EXPECT_EQ(CpuQuotaCores(files), GetParam().quotaCores);
    // Never more cores than the quota grants, however many processors the mask allows.
    const int cores = CountUsableCores(m_root.string());
    // The tree replaces only the control group files; the affinity mask is still the real one. The
    // exact count thus depends on the machine, and only its bounds can be checked.
    EXPECT_GE(cores, 1);
    if (GetParam().quotaCores > 0) {
        EXPECT_LE(cores, GetParam().quotaCores);
    }
}

// Names each test after its case instead of its index, so a failure tells which layout broke.
INSTANTIATE_TEST_SUITE_P(Layouts, CgroupQuotaTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CgroupFilesTest, ReadsTheFileInEachGroupUpToTheRoot) {
    const fs::path root =
        fs::temp_directory_path() / ("imbrica-cgroup-" + std::to_string(getpid()));
    fs::remove_all(root);
    const auto write = [&](const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path, std::ios::binary) << text;
    };
    write("proc/self/cgroup", "0::/a/b\n");
    write("proc/self/mountinfo", kUnifiedMount);
    write("sys/fs/cgroup/a/b/memory.max", "1000\n");
    write("sys/fs/cgroup/memory.max", "max\n");  // /a has none
    const CCgroupFiles files(root.string());
    // The innermost group comes first and the root last. A group without the file is passed over,
    // so three groups give two texts, each with its newline.
    EXPECT_EQ(files.ReadUpwards("memory.max"), (std::vector<std::string>{"1000\n", "max\n"}));
    const std::string mount = (root / "sys/fs/cgroup").string();
    // The folders are listed whether or not they hold a given file, so /a appears here.
    EXPECT_EQ(files.FoldersUpwards(),
              (std::vector<std::string>{mount + "/a/b", mount + "/a", mount}));
    EXPECT_TRUE(files.ReadUpwards("memory.max", "memory").empty());  // no version 1 groups
    fs::remove_all(root);
}

// The mask of the calling thread bounds the count, as taskset does.
TEST(UsableCoresTest, AffinityMaskBoundsTheCount) {
    // Kept for two uses: to put the mask back and to know the full count.
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the first processor the mask allows rather than number 0, which a container or taskset
    // may have excluded; asking for that one alone would fail.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    // A root that does not exist gives no quota, so the mask alone decides. The count is taken
    // under the narrow mask but checked only after the full one is back, so a wrong count cannot
    // leave the thread on one processor.
    const int restricted = CountUsableCores("/nonexistent");
    ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(restricted, 1);
    EXPECT_EQ(CountUsableCores("/nonexistent"), CPU_COUNT(&allowed));
}

}  // namespace
}  // namespace imbrica::test
