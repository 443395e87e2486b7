// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "frame/CgroupFiles.h"

namespace imbrica {

// Bytes the process's memory control groups still let it use before the kernel reclaims its
// own memory or kills it: over the process's group and every group above it, in the unified
// hierarchy and the version 1 "memory" one alike, the least of the limit (memory.max,
// memory.limit_in_bytes) less what is charged (memory.current, memory.usage_in_bytes) and
// cannot be dropped at once (the inactive file pages of memory.stat are not counted).
// UINT64_MAX when no group sets a limit ("max", or version 1's 2^63 - 4096 rounded to a page).
uint64_t CgroupMemoryHeadroom(const CCgroupFiles& files);

}  // namespace imbrica
