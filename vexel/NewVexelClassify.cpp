// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexel/NewVexelClassify.h"

#include <algorithm>
#include <cstring>

#include "frame/BlockPool.h"

namespace imbrica {

namespace {

// One picked row reduced to a byte test: v is inside when uint8(v - low) < span. low and span
// come from the range clipped to the byte values, [max(nLow, 0), min(nHigh, 256)); a row that
// holds all 256 values rejects nothing and a row that holds none rejects everything.
struct ByteRange {
    const uint8_t* pixels;
    uint8_t low;
    uint8_t span;
};

enum class RowKind { AcceptsAll, RejectsAll, Test };

RowKind ToByteRange(const uint8_t* pixels, ValueRange range, ByteRange& out) {
    const int32_t low = std::max(range.nLow, 0);
    const int32_t high = std::min(range.nHigh, 256);
    if (low >= high) {
        return RowKind::RejectsAll;
    }
    if (low == 0 && high == 256) {
        return RowKind::AcceptsAll;
    }
    // For v >= low, v - low < span is the range test; for v < low, uint8(v - low) is at least
    // 256 - low >= high - low = span.
    out = {pixels, uint8_t(low), uint8_t(high - low)};
    return RowKind::Test;
}

// Pixels per pass: the output chunk stays in the first-level cache while each row ORs its mask.
constexpr size_t kChunk = 4096;

}  // namespace

void ClassifyNewVexel(const AttributeSelection& selection, size_t pixelCount, uint8_t* out) {
    // A pixel is 255 exactly when at least one picked row rejects it, so the rows can be tested
    // in any order and without stopping early: the result is the same as the row-order scan
    // that stops at the first rejecting row.
    ByteRange tests[kAttributeRowCount];
    int testCount = 0;
    for (int k = 0; k < kAttributeRowCount; ++k) {
        if (selection.pixels[k] == nullptr) {
            continue;
        }
        switch (ToByteRange(selection.pixels[k], selection.ranges[k], tests[testCount])) {
            case RowKind::RejectsAll:
                std::memset(out, 255, pixelCount);
                return;
            case RowKind::AcceptsAll:
                break;
            case RowKind::Test:
                ++testCount;
                break;
        }
    }
    // Chunks are written by one thread each.
    const int64_t chunks = int64_t((pixelCount + kChunk - 1) / kChunk);
    ForEachRange(chunks, int64_t(kChunk) * (1 + testCount), [&](int64_t first, int64_t end, int) {
        for (size_t start = size_t(first) * kChunk;
             start < size_t(end) * kChunk && start < pixelCount; start += kChunk) {
            const size_t n = std::min(kChunk, pixelCount - start);
            uint8_t* o = out + start;
            std::memset(o, 0, n);
            for (int t = 0; t < testCount; ++t) {
                const uint8_t* v = tests[t].pixels + start;
                const uint8_t low = tests[t].low;
                const uint8_t span = tests[t].span;
                for (size_t i = 0; i < n; ++i) {
                    o[i] |= uint8_t(v[i] - low) < span ? 0 : 255;
                }
            }
        }
    });
}

}  // namespace imbrica
