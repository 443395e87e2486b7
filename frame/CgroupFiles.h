// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace imbrica {

// The files of the control groups this process belongs to, as /proc/self/cgroup names the groups
// and /proc/self/mountinfo tells where their hierarchies are mounted. A limit a group sets holds
// for every group below it, so a file is read in the process's own group and in each group above
// it, up to the root of its hierarchy.
class CCgroupFiles {
public:
    // systemRoot: "" for the running system; else a folder laid out as / is (proc/self/...,
    // the mount points below it), as tests build one.
    explicit CCgroupFiles(std::string systemRoot = "");

    // The contents of the file `name` in the process's group and in each group above it, the
    // nearest first; groups without the file (or where it cannot be read) are left out.
    // v1Controller "" reads the unified (version 2) hierarchy, else the version 1 hierarchy that
    // holds that controller ("cpu", "memory").
    std::vector<std::string> ReadUpwards(const std::string& name,
                                         const std::string& v1Controller = "") const;

    // The folders of the process's group and of each group above it, the nearest first; none
    // when the process has no group in that hierarchy or it is not mounted.
    std::vector<std::string> FoldersUpwards(const std::string& v1Controller = "") const;

    // The contents of the file at path, or nothing when it cannot be read.
    static std::optional<std::string> Read(const std::string& path);

private:
    // The folder of the process's group in that hierarchy, and the mount point it lies under
    // (both "" when the process has no such group or it is not mounted).
    struct Group {
        std::string folder;
        std::string mountPoint;
    };
    Group FindGroup(const std::string& v1Controller) const;

    std::string m_root;
};

}  // namespace imbrica
