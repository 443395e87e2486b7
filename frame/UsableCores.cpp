// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

#include "frame/CgroupFiles.h"

namespace imbrica {

namespace {

// Processors in this thread's affinity mask; the processor count where the mask cannot be read.
int AffinityCores() {
    for (int size = 1024; size <= (1 << 20); size *= 4) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (!set) {
            break;
        }
        const size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, set);
        const bool read = sched_getaffinity(0, bytes, set) == 0;
        const int count = read ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (read) {
            return std::max(1, count);
        }
        if (errno != EINVAL) {  // EINVAL: the mask is larger than the set
            break;
        }
    }
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// ceil(quota / period) for a positive quota and period, else 0 (none).
int QuotaCores(long long quota, long long period) {
    if (quota <= 0 || period <= 0) {
        return 0;
    }
    return int(std::min<long long>((quota + period - 1) / period, 1 << 20));
}

// The tighter of two grants, 0 being none.
int Tighter(int a, int b) {
    return a == 0 ? b : b == 0 ? a : std::min(a, b);
}

}  // namespace

int CpuQuotaCores(const CCgroupFiles& files) {
    int cores = 0;
    for (const std::string& text : files.ReadUpwards("cpu.max")) {
        std::istringstream in(text);
        std::string quota;
        long long period = 0;
        if (in >> quota >> period && quota != "max") {
            cores = Tighter(cores, QuotaCores(std::atoll(quota.c_str()), period));
        }
    }
    for (const std::string& folder : files.FoldersUpwards("cpu")) {
        const auto quota = CCgroupFiles::Read(folder + "/cpu.cfs_quota_us");
        const auto period = CCgroupFiles::Read(folder + "/cpu.cfs_period_us");
        if (quota && period) {
            cores =
                Tighter(cores, QuotaCores(std::atoll(quota->c_str()), std::atoll(period->c_str())));
        }
    }
    return cores;
}

int CountUsableCores(const std::string& systemRoot) {
    return Tighter(AffinityCores(), CpuQuotaCores(CCgroupFiles(systemRoot)));
}

int UsableCores() {
    static const int cores = CountUsableCores();
    return cores;
}

}  // namespace imbrica
