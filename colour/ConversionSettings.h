// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace imbrica {

// Which kernels the conversions run. Auto takes the widest the processor has: AVX-512, else
// AVX2, else the portable kernels; a request for a path the processor lacks runs the next
// narrower one it has. The AVX-512 path has a kernel of its own for all nine at once; one
// attribute alone runs the AVX2 kernels there. The block mosaic's averages follow the same
// path (Plain and Portable take their SSE2 lanes).
enum class ConversionPath { Auto, Plain, Portable, Avx2, Avx512 };

// The number of threads one conversion uses, the calling thread included: 0 means every core.
// It is the core pool's count (frame/BlockPool.h), which says the number in use.
void SetConversionThreads(int count);

void SetConversionPath(ConversionPath path);
// The path the conversions take now: never Auto.
ConversionPath ConversionPathInUse();

// How the one-pass kernels write their planes and the block mosaic its rows: Measured takes the
// kind measured faster on this processor at the thread count in use (colour/StoreDecision.h);
// the others force one kind.
enum class StoreSetting { Measured, Plain, Streamed };
void SetConversionStores(StoreSetting setting);

// Whether this processor can run the AVX2 kernels (they use FMA too).
bool Avx2Available();
// Whether it can run the AVX-512 kernel (F, BW, VL and DQ, with AVX2 and FMA).
bool Avx512Available();

}  // namespace imbrica
