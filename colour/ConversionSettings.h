// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace imbrica {

// Which kernels the conversions run. Auto takes AVX2 when the processor has it and the portable
// kernels otherwise; a request for AVX2 on a processor without it runs the portable kernels.
enum class ConversionPath { Auto, Plain, Portable, Avx2 };

// The number of threads one conversion uses, the calling thread included: 0 means every core.
void SetConversionThreads(int count);
// The number in use now (at least 1).
int ConversionThreads();

void SetConversionPath(ConversionPath path);
// The path the conversions take now: never Auto.
ConversionPath ConversionPathInUse();

// How the one-pass kernels write their planes: Measured takes the kind measured faster on this
// processor at the thread count in use (colour/StoreDecision.h); the others force one kind.
enum class StoreSetting { Measured, Plain, Streamed };
void SetConversionStores(StoreSetting setting);

// Whether this processor can run the AVX2 kernels (they use FMA too).
bool Avx2Available();

}  // namespace imbrica
