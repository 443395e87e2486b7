// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/Allocate.h"

#include <sys/mman.h>

#include <new>

namespace imbrica {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

std::unique_ptr<uint8_t[]> AllocateBytes(size_t count) {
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
