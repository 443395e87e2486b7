// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "colour/ConversionKernels.h"
#include "colour/ConversionSettings.h"

namespace imbrica {

// Whether a kernel writes its output with plain or streamed stores is a question of the
// processor and of how many cores share its memory: streamed stores save the read of every line
// a plain store fills, which pays where memory is the limit, and cost more than they save on
// processors that handle them poorly. So the first computation large enough to leave the caches
// behind, at each thread count, runs its units alternately with each kind and times them
// (CStoreTrial); the faster kind is kept for that family of kernels and thread count from then
// on. Smaller outputs, and computations before a decision, use plain stores.

// The families of kernels decided apart.
inline constexpr int kAvx2OnePassStores = 0;    // the AVX2 kernel for all nine attributes
inline constexpr int kAvx512OnePassStores = 1;  // the AVX-512 one
inline constexpr int kMosaicStores = 2;         // the block mosaic's rows

// Outputs of fewer bytes are not measured, and take plain stores: they fit the caches.
inline constexpr int64_t kMeasuredStoreBytes = int64_t{32} << 20;

// The store setting in force (SetConversionStores in ConversionSettings.h).
StoreSetting CurrentStoreSetting();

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
