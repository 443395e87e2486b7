// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the block kernels, the shift union, the measures of every threshold, K-means, the new vexel
// and the entropy image on frames of random size (1 x 1 to 300 x 300) with random parameters, each
// checked byte for byte against the plain step-by-step versions the tests use as their oracle; the
// attribute images of the same frame are computed too. Any difference aborts.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzInput.h"
#include "colour/AttributeSlots.h"
#include "vexel/ApproximationKernels.h"
#include "vexel/BinSnap.h"
#include "vexel/BlockGrid.h"
#include "vexel/EntropyImage.h"
#include "vexel/KMeansBins.h"
#include "vexel/MeasureSweep.h"
#include "vexel/MosaicKernels.h"
#include "vexel/NewVexelClassify.h"
#include "vexel/PlainKMeans.h"
#include "vexel/PlainVexel.h"
#include "vexel/ShiftUnion.h"

namespace {

using namespace imbrica;
using fuzz::Fail;

// K-means runs that have not settled after this many reassignments stop in both versions.
constexpr int64_t kIterationCap = 100;
// The plain K-means keeps lists of pixel indices per bin; past this many pixels it would
// dominate the run, so K-means sees the first pixels only.
constexpr size_t kKMeansPixels = 2048;

void CheckMosaic(const std::vector<uint8_t>& source, int32_t width, int32_t height, int channels,
                 const plain::Grid& g, int aggregate, uint8_t fill) {
    std::vector<uint8_t> expected(source.size(), fill), actual(source.size(), fill);
    plain::Mosaic(source.data(), expected.data(), width, height, channels, g, aggregate);
    const BlockGrid grid =
        BlockGrid::Of(width, height, g.blockHeight, g.blockWidth, g.shiftY, g.shiftX);
    auto scratch = std::make_unique<MedianScratch>();
    MosaicBlocks(source.data(), actual.data(), width, channels, grid, aggregate, scratch.get());
    if (actual != expected) {
        Fail("block mosaic differs from the plain mosaic");
    }
}

void CheckApproximations(const uint8_t* plane, int32_t width, int32_t height, const plain::Grid& g,
                         uint8_t threshold, int kindIndex, uint8_t fill) {
    const size_t n = size_t(width) * size_t(height);
    const plain::Kind plainKind = plain::Kind(kindIndex);
    const Approximation kind = Approximation(kindIndex);

    std::vector<uint8_t> expected(n, fill), actual(n, fill);
    plain::Approximate(plane, expected.data(), width, height, g, threshold, plainKind);
    ApproximateBlocks(plane, actual.data(), width,
                      BlockGrid::Of(width, height, g.blockHeight, g.blockWidth, g.shiftY, g.shiftX),
                      threshold, kind);
    if (actual != expected) {
        Fail("approximation differs from the plain approximation");
    }

    // The plain union needs a zero-filled one; the engine's writes every byte, so its starts
    // as a value no union holds.
    std::vector<uint8_t> expectedUnion(n, 0), actualUnion(n, 0xA5);
    std::fill(expected.begin(), expected.end(), fill);
    std::fill(actual.begin(), actual.end(), fill);
    plain::ShiftUnion(plane, expected.data(), expectedUnion.data(), width, height, g.blockHeight,
                      g.blockWidth, threshold, plainKind);
    if (!UniteShifts(plane, actual.data(), actualUnion.data(), width, height, g.blockHeight,
                     g.blockWidth, threshold, kind)) {
        return;  // no working memory: nothing was written
    }
    if (actualUnion != expectedUnion || actual != expected) {
        Fail("shift union differs from the plain shift union");
    }
}

// The sweep's row at the threshold against one measurement, for the grid and for all shifts,
// and every row's lower <= dark <= upper, rising with the threshold.
void CheckSweep(const uint8_t* plane, int32_t width, int32_t height, const plain::Grid& g,
                uint8_t threshold) {
    for (bool allShifts : {false, true}) {
        const ApproximationMeasureRequest request{
            plane,     width,    height, {g.blockHeight, g.blockWidth, g.shiftY, g.shiftX},
            threshold, allShifts};
        MeasureSweep sweep;
        ApproximationMeasures one;
        if (SweepMeasures(request, sweep) != MeasureStatus::Ok ||
            MeasureApproximation(request, one) != MeasureStatus::Ok) {
            return;  // no working memory
        }
        const ApproximationMeasures& row = sweep[threshold];
        if (row.pixels != one.pixels || row.dark != one.dark || row.lower != one.lower ||
            row.upper != one.upper) {
            Fail("sweep row differs from the measurement at its threshold");
        }
        for (size_t t = 0; t < sweep.size(); ++t) {
            const ApproximationMeasures& m = sweep[t];
            const ApproximationMeasures& before = sweep[t == 0 ? 0 : t - 1];
            if (m.lower > m.dark || m.dark > m.upper || m.upper > m.pixels ||
                m.lower < before.lower || m.upper < before.upper) {
                Fail("sweep rows out of order");
            }
        }
    }
}

void CheckKMeans(const uint8_t* plane, size_t n, int32_t bins) {
    n = std::min(n, kKMeansPixels);
    const test::PlainKMeansResult expected = test::PlainKMeans(plane, n, bins, kIterationCap);
    std::vector<int32_t> low(static_cast<size_t>(bins)), high(static_cast<size_t>(bins));
    KMeansStats stats;
    if (!ComputeKMeansBinBounds(plane, n, bins, low.data(), high.data(), &stats, kIterationCap)) {
        return;
    }
    if (stats.iterations != expected.iterations || stats.capped != expected.capped) {
        Fail("K-means took another number of reassignments than the plain K-means");
    }
    for (size_t j = 0; j < size_t(bins); ++j) {
        const bool empty = expected.empty[j];
        if (low[j] != (empty ? kEmptyBinLow : expected.low[j]) ||
            high[j] != (empty ? kEmptyBinHigh : expected.high[j])) {
            Fail("K-means bin differs from the plain K-means");
        }
    }
}

// The new vexel of up to nine planes and its entropy image, against the definitions.
void CheckNewVexel(const AttributeSlots& slots, int32_t width, int32_t height,
                   fuzz::FuzzInput& in) {
    const size_t n = size_t(width) * size_t(height);
    AttributeSelection selection;
    for (int k = 0; k < kAttributeRowCount; ++k) {
        if (in.Flag()) {
            selection.pixels[size_t(k)] = slots[size_t(k)].GetData();
            selection.ranges[size_t(k)] = RangeOfRow(in.Int(0, 255), in.Int(0, 128));
        }
    }
    std::vector<uint8_t> image(n);
    ClassifyNewVexel(selection, n, image.data());
    for (size_t i = 0; i < n; ++i) {
        bool inside = true;
        for (size_t k = 0; k < size_t(kAttributeRowCount); ++k) {
            if (const uint8_t* p = selection.pixels[k]) {
                inside =
                    inside && selection.ranges[k].nLow <= p[i] && p[i] < selection.ranges[k].nHigh;
            }
        }
        if (image[i] != (inside ? 0 : 255)) {
            Fail("new vexel pixel differs from its rows' ranges");
        }
    }

    std::vector<uint8_t> entropy(n);
    ComputeEntropyImage(image.data(), width, height, entropy.data());
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            int level = 255;
            if (y > 0 && x > 0 && y < height - 1 && x < width - 1) {
                int light = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        light += image[size_t(y + dy) * size_t(width) + size_t(x + dx)] >= 128;
                    }
                }
                level = EntropyLevel(light);
            }
            if (entropy[size_t(y) * size_t(width) + size_t(x)] != level) {
                Fail("entropy pixel differs from its neighbourhood's level");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput in(data, size);
    // Sizes up to 300 x 300, small ones more often: a bound drawn first, then the size.
    const int32_t width = in.Int(1, in.Int(1, 300)), height = in.Int(1, in.Int(1, 300));
    const int32_t blockHeight = in.Int(1, 16), blockWidth = in.Int(1, 16);
    const plain::Grid grid{blockHeight, blockWidth, in.Int(0, blockHeight - 1),
                           in.Int(0, blockWidth - 1)};
    const int aggregate = in.Int(0, 3);
    const uint8_t threshold = uint8_t(in.Int(0, 255));
    const int kind = in.Int(0, 2);
    const int32_t bins = in.Int(1, 32);
    const uint8_t fill = uint8_t(in.Int(0, 255));
    const size_t n = size_t(width) * size_t(height);
    const std::vector<uint8_t> frame = in.Bytes(3 * n);

    CheckMosaic(frame, width, height, 3, grid, aggregate, fill);

    fuzz::QuietServices services;
    AttributeSlots slots;
    CreateAttributeImages(frame.data(), width, height, slots, nullptr, services);
    if (services.m_nMessages != 0) {
        return 0;  // no memory for the attribute images
    }
    const uint8_t* plane = slots[size_t(in.Int(0, kAttributeSlotCount - 1))].GetData();
    const std::vector<uint8_t> planeCopy(plane, plane + n);
    CheckMosaic(planeCopy, width, height, 1, grid, aggregate, fill);
    CheckApproximations(plane, width, height, grid, threshold, kind, fill);
    CheckSweep(plane, width, height, grid, threshold);
    CheckKMeans(plane, n, bins);
    CheckNewVexel(slots, width, height, in);
    return 0;
}
