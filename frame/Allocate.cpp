// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/Allocate.h"

#include <sys/mman.h>

#include <new>

#include "frame/MemoryFit.h"

namespace imbrica {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

// Blocks of kWeighedAllocationBytes or more are weighed: the kernel hands out address space
// beyond a memory cgroup's limit or the free memory without a word and kills the process only
// when the pages are touched, so a frame-sized buffer that would not fit is refused here, where
// its owner can still say "Low memory!". Reading the limits costs about a tenth of a
// millisecond, a fraction of what faulting in such a block costs.

}  // namespace

std::unique_ptr<uint8_t[]> AllocateBytes(size_t count) {
    if (count >= kWeighedAllocationBytes && count > AvailableMemoryBytes()) {
        return nullptr;
    }
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[count > 0 ? count : 1]);
    if (block && count >= 2 * kHugePage) {
        // Only whole, aligned huge pages inside the block can be backed by them.
        const uintptr_t start = reinterpret_cast<uintptr_t>(block.get());
        const uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
        const uintptr_t last = (start + count) & ~(kHugePage - 1);
        if (last > first) {
            madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
        }
    }
    return block;
}

}  // namespace imbrica
