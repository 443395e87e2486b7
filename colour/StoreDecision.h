// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "colour/ConversionKernels.h"

namespace imbrica {

// Whether the one-pass kernels write their planes with plain or streamed stores is a question
// of the processor and of how many cores share its memory: streamed stores save the read of
// every line a plain store fills, which pays where memory is the limit, and cost more than
// they save on processors that handle them poorly. So the first conversion large enough to
// leave the caches behind, at each thread count, runs its blocks alternately with each kind
// and times them; the faster kind is kept for that kernel family and thread count from then
// on. Smaller frames, and conversions before a decision, use plain stores.

// Frames of fewer pixels are not measured, and take plain stores: their planes fit the caches.
inline constexpr int64_t kMeasuredStorePixels = int64_t{4} << 20;

// The store kind decided for a kernel family (0, 1, ...) at a thread count; false while none is.
bool DecidedStores(int family, int threads, StoreKind& stores);
void RecordStores(int family, int threads, StoreKind stores);

// Forgets every decision (tests).
void ForgetStoreDecisions();

// The faster kind from the times of blocks run alternately: even blocks with plain stores, odd
// ones streamed. The medians are compared, so that a block slowed by a page fault or by another
// program counts for no more than any other; streamed stores must be faster by a margin, since
// plain ones also leave the planes' last lines in the cache for what reads them next.
StoreKind FasterStores(const std::vector<int64_t>& blockNanoseconds);

}  // namespace imbrica
