// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/MemoryFit.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "frame/CgroupMemory.h"

namespace imbrica {

namespace {

// Weighs the memory a piece of work needs against the tightest of several limits the kernel
// reports. A missing MemAvailable and an absent or unreadable resource limit both give the value
// below, the largest there is, so that std::min passes over them. CheckMemoryFits takes a fresh
// reading on each call and shows a refusal when the need is larger.
constexpr uint64_t kNone = UINT64_MAX;

// "Name:   1234 kB" lines of /proc files; kNone when the field is missing.
uint64_t FieldKilobytes(const std::string& text, const std::string& field) {
    const std::string key = field + ":";
    size_t at = 0;
    while ((at = text.find(key, at)) != std::string::npos) {
        // Only a match at the start of a line counts; the same letters at the end of a longer
        // field name are skipped.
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

// Works from the soft limit. Usage at or past it gives 0, as the unsigned subtraction would wrap
// to a huge headroom.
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
        // Rounded up, so that 1 byte reads "1 MB" and only zero reads "0 MB".
        std::snprintf(text, sizeof text, "%.0f MB", std::ceil(double(bytes) / kMegabyte));
    }
    return text;
}

}  // namespace

uint64_t MeminfoAvailableBytes(const std::string& meminfo) {
    const uint64_t available = FieldKilobytes(meminfo, "MemAvailable");
    if (available == kNone) {
        return kNone;
    }
    const uint64_t swap = FieldKilobytes(meminfo, "SwapFree");
    // A missing SwapFree counts as no swap. With 2000 kB available and 500 kB of swap free this
    // gives 2500 * 1024 = 2560000 bytes.
    return (available + (swap == kNone ? 0 : swap)) * 1024;
}

uint64_t StatusFieldBytes(const std::string& status, const std::string& field) {
    const uint64_t kilobytes = FieldKilobytes(status, field);
    return kilobytes == kNone ? 0 : kilobytes * 1024;
}

uint64_t AvailableMemoryBytes() {
    // Read once for both limits below. An unreadable file becomes empty text, in which no field is
    // found, so usage counts as 0.
    const std::string status = CCgroupFiles::Read("/proc/self/status").value_or("");
    uint64_t available = MeminfoAvailableBytes(CCgroupFiles::Read("/proc/meminfo").value_or(""));
    available = std::min(available, CgroupMemoryHeadroom(CCgroupFiles()));
    available = std::min(available, LimitHeadroom(RLIMIT_AS, StatusFieldBytes(status, "VmSize")));
    available = std::min(available, LimitHeadroom(RLIMIT_DATA, StatusFieldBytes(status, "VmData")));
    return available;
}

std::string MemoryRefusalText(const std::string& subject, uint64_t needed, uint64_t available) {
    return subject + " about " + Amount(needed) + "; about " + Amount(available) + " is available.";
}

bool CheckMemoryFits(uint64_t needed, IUserServices& services, const std::string& subject) {
    const uint64_t available = AvailableMemoryBytes();
    // An exact fit passes, and so does any need when available is UINT64_MAX.
    if (needed <= available) {
        return true;
    }
    services.ShowMessage(MemoryRefusalText(subject, needed, available));
    return false;
}

}  // namespace imbrica
