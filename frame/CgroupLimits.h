// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imbrica {

// The limits the process's control groups set, read from their files: cgroup v2 (the unified
// hierarchy) and v1 (one hierarchy per controller), alone or side by side. Every path is read
// below a root folder, "/" for the system itself; a test points it at a folder that holds
// proc/self/cgroup, proc/self/mountinfo and the files of the mounted groups. The mount points
// come from mountinfo (the usual /sys/fs/cgroup ones when it cannot be read), and a process in
// a cgroup namespace, whose path does not lie below the mount's root, reads the mount's own
// files.
class CCgroupLimits {
public:
    explicit CCgroupLimits(std::string root = "/");

    // The folders of the process's group for a v1 controller ("memory", "cpu") or, for "", its
    // v2 group: its own folder first, then each parent up to the mount point. Empty when the
    // process has no such group.
    std::vector<std::string> GroupFolders(const std::string& controller) const;

    // The text of a file below the root ("" when it cannot be read); path starts with "/".
    std::string ReadText(const std::string& path) const;

    // Bytes the groups still let the process use before the kernel reclaims its own memory or
    // kills it: over every level of the v2 and v1 memory groups, the least of the limit
    // (memory.max, memory.limit_in_bytes) less what is charged (memory.current,
    // memory.usage_in_bytes) and cannot be dropped at once (the inactive file pages of
    // memory.stat do not count). UINT64_MAX without a limit.
    uint64_t MemoryHeadroom() const;

    // The processors' worth of time the groups let the process use: over every level, the
    // least quota / period (cpu.max, cpu.cfs_quota_us with cpu.cfs_period_us). 0 without a
    // quota.
    double CpuQuota() const;

    // "max", "-1", a missing file or a v1 "no limit" value (2^62 and more) read as UINT64_MAX;
    // otherwise the first number of the text.
    static uint64_t LimitNumber(const std::string& text);

private:
    struct Mount {
        std::string root;    // the group mounted there, as /proc/self/cgroup names groups
        std::string folder;  // where it is mounted
    };

    // The mount of a v1 controller or ("") of the v2 hierarchy.
    bool FindMount(const std::string& controller, Mount& mount) const;

    std::string m_strRoot;
};

// A "name value" line of memory.stat, or UINT64_MAX without it.
uint64_t StatField(const std::string& stat, const std::string& name);

}  // namespace imbrica
