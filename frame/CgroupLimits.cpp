// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/CgroupLimits.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

namespace imbrica {

namespace {

// Works out how much memory and CPU time the process's control groups still allow, under both
// cgroup versions. GroupFolders combines the group's path with the mount from FindMount and lists
// the folders from the process's group upwards. MemoryHeadroom and CpuQuota read the limit files
// in those folders and keep the tightest result, since an ancestor's limit binds too. Folder names
// leave out m_strRoot; ReadText puts it in front of every path. This constant stands for both a
// missing number and no limit, so it must be tested before any arithmetic.
constexpr uint64_t kNone = UINT64_MAX;

// Text ending in the separator gives no empty last part, and empty text gives no parts.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) {
        parts.push_back(part);
    }
    return parts;
}

// mountinfo writes a space, a tab, a newline and a backslash of a path as \040, \011, \012 and
// \134.
std::string Unescape(const std::string& field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string octal = field.substr(i + 1, 3);
            if (octal.find_first_not_of("01234567") == std::string::npos) {
                text += char(std::stoi(octal, nullptr, 8));
                i += 3;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

// The number a limit file holds, or kNone when it is missing.
uint64_t NumberIn(const std::string& text) {
    // Parsing stops at the first character that is not a digit, so a trailing newline or a second
    // number does no harm. Text without a leading number, such as "max", also gives kNone.
    unsigned long long value = 0;
    if (text.empty() || std::sscanf(text.c_str(), "%llu", &value) != 1) {
        return kNone;
    }
    return value;
}

}  // namespace

// The name must start the line and be followed by a space, so "inactive_file" matches neither
// "total_inactive_file" nor a longer name that begins with it. An absent field gives kNone, which
// callers can tell from a real 0.
uint64_t StatField(const std::string& stat, const std::string& name) {
    std::istringstream lines(stat);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
            line[name.size()] == ' ') {
            return NumberIn(line.substr(name.size() + 1));
        }
    }
    return kNone;
}

CCgroupLimits::CCgroupLimits(std::string root) : m_strRoot(std::move(root)) {
    // Paths passed to ReadText start with a slash, so the root must not end in one; "/" becomes ""
    // and means the running system.
    while (!m_strRoot.empty() && m_strRoot.back() == '/') {
        m_strRoot.pop_back();
    }
}

std::string CCgroupLimits::ReadText(const std::string& path) const {
    std::ifstream in(m_strRoot + path);
    if (!in) {
        // A file that cannot be opened looks the same as an empty one, and the number parsers turn
        // both into kNone.
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

uint64_t CCgroupLimits::LimitNumber(const std::string& text) {
    // The minus sign has to be caught before parsing, because %llu accepts "-1" and wraps it to a
    // huge value. Version 1 writes -1 for a CPU quota without a limit.
    if (text.empty() || text.compare(0, 3, "max") == 0 || text[0] == '-') {
        return kNone;
    }
    const uint64_t value = NumberIn(text);
    // Version 1 reports an unlimited memory group as a number near 2^63, so values from 2^62 up
    // count as no limit. Zero remains a real limit.
    return value >= (uint64_t{1} << 62) ? kNone : value;
}

bool CCgroupLimits::FindMount(const std::string& controller, Mount& mount) const {
    const std::string mountinfo = ReadText("/proc/self/mountinfo");
    if (mountinfo.empty()) {
        // Without mountinfo, where systemd mounts them.
        mount = {"/", controller.empty() ? "/sys/fs/cgroup" : "/sys/fs/cgroup/" + controller};
        return true;
    }
    std::istringstream lines(mountinfo);
    for (std::string line; std::getline(lines, line);) {
        // ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER-OPTIONS
        const size_t dash = line.find(" - ");
        if (dash == std::string::npos) {
            continue;
        }
        const std::vector<std::string> fields = Split(line.substr(0, dash), ' ');
        const std::vector<std::string> tail = Split(line.substr(dash + 3), ' ');
        if (fields.size() < 5 || tail.size() < 3) {
            continue;
        }
        bool matches = false;
        if (controller.empty()) {
            matches = tail[0] == "cgroup2";
        } else if (tail[0] == "cgroup") {
            // Version 1 lists the controllers of a hierarchy among its super options, and several
            // may share one mount.
            const std::vector<std::string> options = Split(tail[2], ',');
            matches = std::find(options.begin(), options.end(), controller) != options.end();
        }
        if (matches) {
            mount = {Unescape(fields[3]), Unescape(fields[4])};
            return true;
        }
    }
    return false;
}

std::vector<std::string> CCgroupLimits::GroupFolders(const std::string& controller) const {
    // HIERARCHY:CONTROLLERS:PATH; the v2 line is "0::PATH".
    std::string path;
    bool found = false;
    std::istringstream lines(ReadText("/proc/self/cgroup"));
    // Testing found first stops the loop before another line is read, so the path comes from the
    // first match.
    for (std::string line; !found && std::getline(lines, line);) {
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) {
            continue;
        }
        const std::string controllers = line.substr(first + 1, second - first - 1);
        if (controller.empty()) {
            // The ID must be exactly "0" and the controller list empty; a named version 1
            // hierarchy has another ID.
            found = line.compare(0, first, "0") == 0 && controllers.empty();
        } else {
            const std::vector<std::string> names = Split(controllers, ',');
            found = std::find(names.begin(), names.end(), controller) != names.end();
        }
        if (found) {
            path = line.substr(second + 1);
        }
    }
    Mount mount;
    if (!found || !FindMount(controller, mount)) {
        return {};
    }
    // The part of the path below the mounted group; in a cgroup namespace the path may not lie
    // below it, and the mount's own files are then the process's group.
    std::string below;
    if (mount.root == "/") {
        below = path;
    } else if (path.compare(0, mount.root.size(), mount.root) == 0 &&
               (path.size() == mount.root.size() || path[mount.root.size()] == '/')) {
        below = path.substr(mount.root.size());
    }
    // Path "/" becomes empty here, so the root group yields just the mount folder. A slash left at
    // the end would make the loop below list the same group twice.
    while (!below.empty() && below.back() == '/') {
        below.pop_back();
    }
    std::string top = mount.folder;
    while (top.size() > 1 && top.back() == '/') {
        top.pop_back();
    }
    std::vector<std::string> folders;
    // With top "/sys/fs/cgroup" and below "/a/b", the list is "/sys/fs/cgroup/a/b",
    // "/sys/fs/cgroup/a", then "/sys/fs/cgroup". The mount folder is therefore always last.
    for (;;) {
        folders.push_back(top + below);
        if (below.empty()) {
            break;
        }
        below.erase(below.rfind('/'));
    }
    return folders;
}

uint64_t CCgroupLimits::MemoryHeadroom() const {
    struct Files {
        const char* controller;
        const char* limit;
        const char* usage;
        const char* inactive[2];  // memory.stat fields, the hierarchy's total first
    };
    // Both versions are tried because a system can mount them side by side; a hierarchy without
    // the process's group adds no folders.
    static const Files kFiles[] = {
        {"", "/memory.max", "/memory.current", {"inactive_file", "inactive_file"}},
        {"memory",
         "/memory.limit_in_bytes",
         "/memory.usage_in_bytes",
         {"total_inactive_file", "inactive_file"}},
    };
    uint64_t headroom = kNone;
    for (const Files& files : kFiles) {
        for (const std::string& folder : GroupFolders(files.controller)) {
            const uint64_t limit = LimitNumber(ReadText(folder + files.limit));
            if (limit == kNone) {
                continue;
            }
            uint64_t charged = NumberIn(ReadText(folder + files.usage));
            if (charged == kNone) {
                // Without a readable usage file the whole limit counts as available.
                charged = 0;
            }
            const std::string stat = ReadText(folder + "/memory.stat");
            // Inactive file cache is charged to the group, but the kernel can reclaim it under
            // pressure, so it is taken off the usage. The second name serves when the hierarchy
            // total is missing.
            uint64_t inactive = StatField(stat, files.inactive[0]);
            if (inactive == kNone) {
                inactive = StatField(stat, files.inactive[1]);
            }
            if (inactive != kNone) {
                // The figures come from separate reads and may disagree; the min keeps the
                // unsigned result from dropping below zero.
                charged -= std::min(charged, inactive);
            }
            // A limit of 1000 with 900 charged and 300 inactive leaves 1000 - 600 = 400. Usage at
            // or above the limit gives 0, and kNone survives only when no group sets a limit.
            headroom = std::min(headroom, limit > charged ? limit - charged : 0);
        }
    }
    return headroom;
}

double CCgroupLimits::CpuQuota() const {
    // Zero means that no quota has been found yet, and it is also what the caller gets when there
    // is none.
    double least = 0;
    const auto take = [&least](uint64_t quota, uint64_t period) {
        if (quota != kNone && period != kNone && period > 0) {
            // A quota of 150000 in a period of 100000 is 1.5 CPUs; the fraction is kept for the
            // caller to round.
            const double cpus = double(quota) / double(period);
            least = least == 0 ? cpus : std::min(least, cpus);
        }
    };
    for (const std::string& folder : GroupFolders("")) {
        // "QUOTA PERIOD", QUOTA "max" without a limit.
        const std::string text = ReadText(folder + "/cpu.max");
        const size_t space = text.find(' ');
        if (space != std::string::npos) {
            // LimitNumber can take the whole line, since it stops at the space; "max 100000" gives
            // kNone and is passed over.
            take(LimitNumber(text), NumberIn(text.substr(space + 1)));
        }
    }
    for (const std::string& folder : GroupFolders("cpu")) {
        take(LimitNumber(ReadText(folder + "/cpu.cfs_quota_us")),
             NumberIn(ReadText(folder + "/cpu.cfs_period_us")));
    }
    return least;
}

}  // namespace imbrica
