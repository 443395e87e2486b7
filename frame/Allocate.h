// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace imbrica {

// An uninitialised byte block, or null when the memory cannot be had: when the allocation fails,
// or for a block of 4 MiB or more, when it would not fit what the process can still get
// (frame/MemoryFit.h). Zero bytes still give a valid, non-null block. Blocks of several megabytes
// ask the kernel for huge pages: touching a fresh frame then costs a fraction of the page faults.
std::unique_ptr<uint8_t[]> AllocateBytes(size_t count);

// Blocks from this size on are weighed against what the process can still get.
inline constexpr size_t kWeighedAllocationBytes = size_t{4} << 20;

}  // namespace imbrica
