// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/ConversionSettings.h"

namespace imbrica {

// The block mosaic's averages taken a vector of bytes at a time (BlockAverageLanes.h), on the
// widest instruction set the processor has.

// The most bytes a row of one run holds.
inline constexpr int32_t kAverageRunBytes = 4096;
// The widest blocks of the mosaic.
inline constexpr int kWidestMosaicBlock = 16;

// Writes the averages of a run of whole blocks, H rows by W pixels (the width the run was
// chosen for), into out[0 .. runBytes - 1]: rows[r] + x0 is the run's first byte in row r of its
// band. Up to 63 bytes past runBytes are written too.
using AverageRun = void (*)(const uint8_t* const* rows, int32_t H, size_t x0, int32_t runBytes,
                            uint8_t* out);

// The run for blocks blockWidth pixels wide, channels (1 or 3) a pixel, on the kernels `path`
// names (ConversionPathInUse: AVX-512, AVX2, else the SSE2 of every x86-64); null where the
// block-by-block loop of MosaicKernels.cpp costs less. Each lane adds 2 W - 1 masked
// neighbours, a cost that grows with the block width W and shrinks with the lanes a vector
// holds: eight SSE2 lanes pay up to W = 4; sixteen and thirty-two pay for every width.
AverageRun AverageRunFor(int channels, int32_t blockWidth, ConversionPath path);

// The runs of each instruction set (AverageLanes*.cpp); call only where the processor has it.
AverageRun Sse2AverageRun(int channels, int32_t blockWidth);
AverageRun Avx2AverageRun(int channels, int32_t blockWidth);
AverageRun Avx512AverageRun(int channels, int32_t blockWidth);

}  // namespace imbrica
