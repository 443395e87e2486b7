// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/MemoryFit.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace imbrica {

namespace {

// Estimates how much more memory the process can obtain and refuses work that needs more than
// that. AvailableMemoryBytes takes the least of /proc/meminfo, the cgroup files and two resource
// limits; a source that cannot be read or sets no limit yields UINT64_MAX and so drops out of the
// minimum. CheckMemoryFits compares a need with that figure and shows the refusal text. Nothing is
// cached or reserved: every check reads the sources again, and the figure may have changed by the
// time memory is allocated.
constexpr uint64_t kNone = UINT64_MAX;

// A file that cannot be opened reads as empty text, which the parsers below take for a missing
// field or number.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        return {};
    }
    std::ostringstream text;
    // Copies to the end of the stream instead of asking for the size first, since /proc files
    // report a size of 0.
    text << in.rdbuf();
    return text.str();
}

// "Name:   1234 kB" lines of /proc files; kNone when the field is missing.
uint64_t FieldKilobytes(const std::string& text, const std::string& field) {
    const std::string key = field + ":";
    size_t at = 0;
    while ((at = text.find(key, at)) != std::string::npos) {
        // The key counts only at the start of a line: a search for "Cached:" has to pass over the
        // one inside "SwapCached:".
        if (at == 0 || text[at - 1] == '\n') {
            unsigned long long value = 0;
            if (std::sscanf(text.c_str() + at + key.size(), "%llu", &value) == 1) {
                return value;
            }
            return kNone;
        }
        at += key.size();
    }
    return kNone;
}

// A number in a cgroup file; kNone for "max", a missing file or the v1 "no limit" value.
uint64_t CgroupNumber(const std::string& path) {
    const std::string text = ReadText(path);
    unsigned long long value = 0;
    if (text.empty() || text.compare(0, 3, "max") == 0 ||
        std::sscanf(text.c_str(), "%llu", &value) != 1 || value >= (uint64_t{1} << 62)) {
        return kNone;
    }
    return value;
}

// Headroom under the memory cgroup's limit: cgroup v2 (the unified line "0::PATH") or v1 (the
// "memory" controller's line), each limit on the way up to the root counting.
uint64_t CgroupHeadroom() {
    std::istringstream lines(ReadText("/proc/self/cgroup"));
    std::string line;
    uint64_t headroom = kNone;
    while (std::getline(lines, line)) {
        // Only the first two colons split the line, so a path may hold more of them. "0::/a/b"
        // gives empty controllers and the path "/a/b".
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) {
            continue;
        }
        const std::string controllers = line.substr(first + 1, second - first - 1);
        std::string path = line.substr(second + 1);
        std::string root, limitName, usageName;
        if (line.compare(0, first, "0") == 0 && controllers.empty()) {
            root = "/sys/fs/cgroup";
            limitName = "/memory.max";
            usageName = "/memory.current";
        } else if (controllers == "memory") {
            root = "/sys/fs/cgroup/memory";
            limitName = "/memory.limit_in_bytes";
            usageName = "/memory.usage_in_bytes";
        } else {
            continue;
        }
        // Inside a cgroup namespace the path may not exist below the mount; the mount's own
        // files are then the process's cgroup.
        for (;;) {
            const std::string folder = root + (path == "/" ? "" : path);
            const uint64_t limit = CgroupNumber(folder + limitName);
            const uint64_t usage = CgroupNumber(folder + usageName);
            if (limit != kNone && usage != kNone) {
                // Usage can exceed the limit, for instance after the limit was lowered; the
                // headroom is then 0, where a plain unsigned subtraction would wrap to a huge
                // value.
                headroom = std::min(headroom, limit > usage ? limit - usage : 0);
            }
            if (path.empty() || path == "/") {
                break;
            }
            // "/a/b" becomes "/a", then "/", whose own files are still read before the loop ends.
            // A path without a slash also goes to "/", so the loop always terminates.
            const size_t slash = path.rfind('/');
            path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
        }
    }
    return headroom;
}

// Measures against the soft limit, the one the kernel enforces; use at or above it leaves 0.
uint64_t LimitHeadroom(int resource, uint64_t used) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return kNone;
    }
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

std::string Amount(uint64_t bytes) {
    constexpr double kGigabyte = double(uint64_t{1} << 30);
    constexpr double kMegabyte = double(uint64_t{1} << 20);
    char text[32];
    // Tenths of a gigabyte from 0.95 GB up, whole megabytes below.
    if (double(bytes) >= 0.95 * kGigabyte) {
        std::snprintf(text, sizeof text, "%.1f GB", double(bytes) / kGigabyte);
    } else {
        // Rounded up, so that a single byte shows as "1 MB" and only 0 shows as "0 MB".
        std::snprintf(text, sizeof text, "%.0f MB", std::ceil(double(bytes) / kMegabyte));
    }
    return text;
}

}  // namespace

uint64_t MeminfoAvailableBytes(const std::string& meminfo) {
    const uint64_t available = FieldKilobytes(meminfo, "MemAvailable");
    // Has to leave before the sum below, where kNone plus the free swap would wrap round to a
    // small number. Missing swap merely counts as 0.
    if (available == kNone) {
        return kNone;
    }
    const uint64_t swap = FieldKilobytes(meminfo, "SwapFree");
    return (available + (swap == kNone ? 0 : swap)) * 1024;
}

// A missing field gives 0 here, not kNone, because the result is a use to be subtracted:
// LimitHeadroom then counts the whole limit as free.
uint64_t StatusFieldBytes(const std::string& status, const std::string& field) {
    const uint64_t kilobytes = FieldKilobytes(status, field);
    return kilobytes == kNone ? 0 : kilobytes * 1024;
}

uint64_t AvailableMemoryBytes() {
    const std::string status = ReadText("/proc/self/status");
    uint64_t available = MeminfoAvailableBytes(ReadText("/proc/meminfo"));
    available = std::min(available, CgroupHeadroom());
    available = std::min(available, LimitHeadroom(RLIMIT_AS, StatusFieldBytes(status, "VmSize")));
    available = std::min(available, LimitHeadroom(RLIMIT_DATA, StatusFieldBytes(status, "VmData")));
    return available;
}

std::string MemoryRefusalText(const std::string& subject, uint64_t needed, uint64_t available) {
    return subject + " about " + Amount(needed) + "; about " + Amount(available) +
           " is available.";
}

bool CheckMemoryFits(uint64_t needed, IUserServices& services, const std::string& subject) {
    const uint64_t available = AvailableMemoryBytes();
    // When no source could be read, available is UINT64_MAX and every request passes.
    if (needed <= available) {
        return true;
    }
    services.ShowMessage(MemoryRefusalText(subject, needed, available));
    return false;
}

}  // namespace imbrica
