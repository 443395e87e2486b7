// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexel/ByteHistogram.h"

namespace imbrica {

void AddByteCounts(const uint8_t* bytes, size_t count, int64_t counts[256]) {
    for (size_t p = 0; p < count; ++p) {
        ++counts[bytes[p]];
    }
}

}  // namespace imbrica
