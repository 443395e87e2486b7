// SPDX-License-Identifier: GPL-3.0-or-later
// The block averages on SSE2, which every x86-64 processor has: eight lanes, blocks up to four
// pixels wide.
#include "vexel/BlockAverageLanes.h"
#include "vexel/Sse2Lanes.h"

namespace imbrica {

AverageRun Sse2AverageRun(int channels, int32_t blockWidth) {
    return AverageRunOf<Sse2Lanes>(channels, blockWidth);
}

}  // namespace imbrica
