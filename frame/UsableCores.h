// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace imbrica {

class CCgroupFiles;

// The cores this process may keep busy at once: the processors its affinity mask allows (taskset,
// a container's cpuset), fewer where its control groups' CPU quota grants less time than that (a
// quota of 1.5 periods a period is 2 cores). At least 1. Read at the first call and kept: every
// computation asks for it.
int UsableCores();

// The same, read now; systemRoot as CCgroupFiles takes it (the affinity is always this
// thread's own).
int CountUsableCores(const std::string& systemRoot = "");

// The cores the CPU quota of the process's groups grants, rounded up, the tightest along the way
// to the root: cpu.max ("QUOTA PERIOD", or "max ..." for none) in the unified hierarchy, else
// cpu.cfs_quota_us (-1 for none) over cpu.cfs_period_us in the version 1 "cpu" one. 0 when no
// group sets a quota.
int CpuQuotaCores(const CCgroupFiles& files);

}  // namespace imbrica
