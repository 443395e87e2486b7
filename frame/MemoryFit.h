// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "frame/UserServices.h"

namespace imbrica {

// What the process can still get, in bytes: the least of the system's available memory (free
// RAM and page cache it can reclaim, plus free swap), the headroom under its memory cgroups'
// limits (cgroup v1 and v2, frame/CgroupMemory.h) and under its address-space and data-size
// limits. UINT64_MAX when nothing can be read.
uint64_t AvailableMemoryBytes();

// The pieces of it, read from the text of the files that hold them (exposed for tests).
// /proc/meminfo: MemAvailable plus SwapFree; UINT64_MAX without MemAvailable.
uint64_t MeminfoAvailableBytes(const std::string& meminfo);
// /proc/self/status: the "Vm..." field named, in bytes; 0 when missing.
uint64_t StatusFieldBytes(const std::string& status, const std::string& field);

// "This picture needs about 3.1 GB; about 1.2 GB is available." for the subject "This picture
// needs".
std::string MemoryRefusalText(const std::string& subject, uint64_t needed, uint64_t available);

// True when needed more bytes fit what the process can get; otherwise shows the refusal for
// the subject ("This picture needs", "The attribute images need") and returns false, so that
// the work is not started and what exists is kept.
bool CheckMemoryFits(uint64_t needed, IUserServices& services,
                     const std::string& subject = "This picture needs");

}  // namespace imbrica
