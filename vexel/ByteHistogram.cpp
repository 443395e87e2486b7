// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexel/ByteHistogram.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "colour/BlockPool.h"

namespace imbrica {

namespace {

// Counts of one run into counts, on four counter tables: consecutive bytes of equal value go to
// different tables, so an increment never waits for the one before it to reach memory. The
// run is short enough (below 2^32 bytes) for 32-bit counters.
void CountRun(const uint8_t* bytes, size_t count, uint32_t (&counts)[4][256]) {
    size_t p = 0;
    for (; p + 8 <= count; p += 8) {
        uint64_t eight;
        std::memcpy(&eight, bytes + p, 8);
        ++counts[0][eight & 0xFF];
        ++counts[1][(eight >> 8) & 0xFF];
        ++counts[2][(eight >> 16) & 0xFF];
        ++counts[3][(eight >> 24) & 0xFF];
        ++counts[0][(eight >> 32) & 0xFF];
        ++counts[1][(eight >> 40) & 0xFF];
        ++counts[2][(eight >> 48) & 0xFF];
        ++counts[3][eight >> 56];
    }
    for (; p < count; ++p) {
        ++counts[p % 4][bytes[p]];
    }
}

constexpr size_t kRun = size_t{1} << 30;

}  // namespace

void AddByteCounts(const uint8_t* bytes, size_t count, int64_t counts[256]) {
    // Blocks counted on the core's threads into counts of their own, added up in block order.
    const int64_t blocks = BlockCountFor(int64_t((count + 4095) / 4096), 4096);
    std::vector<std::array<int64_t, 256>> blockCounts(static_cast<size_t>(blocks));
    CorePool().ForEach(blocks, [&](int64_t j, int) {
        const size_t first = size_t(int64_t(count) * j / blocks);
        const size_t end = size_t(int64_t(count) * (j + 1) / blocks);
        std::array<int64_t, 256>& total = blockCounts[size_t(j)];
        total.fill(0);
        for (size_t start = first; start < end; start += kRun) {
            uint32_t tables[4][256] = {};
            CountRun(bytes + start, std::min(kRun, end - start), tables);
            for (int v = 0; v < 256; ++v) {
                total[size_t(v)] +=
                    int64_t(tables[0][v]) + tables[1][v] + tables[2][v] + tables[3][v];
            }
        }
    });
    for (const std::array<int64_t, 256>& block : blockCounts) {
        for (int v = 0; v < 256; ++v) {
            counts[v] += block[size_t(v)];
        }
    }
}

}  // namespace imbrica
