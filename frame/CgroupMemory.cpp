// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/CgroupMemory.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

namespace imbrica {

namespace {

constexpr uint64_t kNone = UINT64_MAX;

// The first number of a file's text; kNone for "max", a negative number or none.
uint64_t NumberIn(const std::string& text) {
    unsigned long long value = 0;
    if (text.empty() || text[0] < '0' || text[0] > '9' ||
        std::sscanf(text.c_str(), "%llu", &value) != 1) {
        return kNone;
    }
    return value;
}

// Version 1 writes "no limit" as the largest page-aligned 63-bit number.
uint64_t LimitIn(const std::string& text) {
    const uint64_t limit = NumberIn(text);
    return limit >= (uint64_t{1} << 62) ? kNone : limit;
}

// The "name value" line of memory.stat; kNone without it.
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

std::string TextOf(const std::string& path) {
    return CCgroupFiles::Read(path).value_or("");
}

}  // namespace

uint64_t CgroupMemoryHeadroom(const CCgroupFiles& files) {
    struct Hierarchy {
        const char* controller;  // "" for the unified hierarchy
        const char* limit;
        const char* usage;
        const char* inactive[2];  // memory.stat fields, the one counting the groups below first
    };
    static const Hierarchy kHierarchies[] = {
        {"", "/memory.max", "/memory.current", {"inactive_file", "inactive_file"}},
        {"memory",
         "/memory.limit_in_bytes",
         "/memory.usage_in_bytes",
         {"total_inactive_file", "inactive_file"}},
    };
    uint64_t headroom = kNone;
    for (const Hierarchy& h : kHierarchies) {
        for (const std::string& folder : files.FoldersUpwards(h.controller)) {
            const uint64_t limit = LimitIn(TextOf(folder + h.limit));
            if (limit == kNone) {
                continue;
            }
            uint64_t charged = NumberIn(TextOf(folder + h.usage));
            if (charged == kNone) {
                charged = 0;
            }
            const std::string stat = TextOf(folder + "/memory.stat");
            uint64_t inactive = StatField(stat, h.inactive[0]);
            if (inactive == kNone) {
                inactive = StatField(stat, h.inactive[1]);
            }
            if (inactive != kNone) {
                charged -= std::min(charged, inactive);
            }
            headroom = std::min(headroom, limit > charged ? limit - charged : 0);
        }
    }
    return headroom;
}

}  // namespace imbrica
