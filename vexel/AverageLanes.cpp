// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexel/AverageLanes.h"

namespace imbrica {

// Picks the run by instruction set; any path other than the two AVX ones falls to SSE2, and a null
// result is passed on unchanged.
AverageRun AverageRunFor(int channels, int32_t blockWidth, ConversionPath path) {
    switch (path) {
        case ConversionPath::Avx512:
            return Avx512AverageRun(channels, blockWidth);
        case ConversionPath::Avx2:
            return Avx2AverageRun(channels, blockWidth);
        default:
            return Sse2AverageRun(channels, blockWidth);
    }
}

}  // namespace imbrica
