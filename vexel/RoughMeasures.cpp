// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexel/RoughMeasures.h"

#include <algorithm>
#include <cstdio>

#include "vexel/ApproximationKernels.h"
#include "vexel/BlockGrid.h"
#include "vexel/GridCounts.h"
#include "vexel/ParameterLimits.h"
#include "vexel/ShiftUnion.h"

namespace imbrica {

namespace {

// Takes the shifts as arguments in place of those in r.block, so that VisitedPixels can walk
// through them. The picture's size goes in width first, the block's size and the shifts vertical
// first.
BlockGrid GridOf(const ApproximationMeasureRequest& r, int32_t shiftY, int32_t shiftX) {
    return BlockGrid::Of(r.width, r.height, r.block.blockHeight, r.block.blockWidth, shiftY,
                         shiftX);
}

}  // namespace

bool IsValidMeasureRequest(const ApproximationMeasureRequest& r) {
    const BlockParams& b = r.block;
    // Block sizes are tested before the shifts, whose ranges are derived from them. A width or
    // height of 0 is accepted.
    if (r.width < 0 || r.height < 0 || !kBlockHeight.limit.Holds(b.blockHeight) ||
        !kBlockWidth.limit.Holds(b.blockWidth)) {
        return false;
    }
    // The shifts depend on the block size in use: with block height 2, shift y 2 is refused
    // although kShiftY's own limit allows it.
    if (!r.allShifts &&
        (!ShiftLimit(b.blockHeight).Holds(b.shiftY) || !ShiftLimit(b.blockWidth).Holds(b.shiftX))) {
        return false;
    }
    // A null plane is accepted just when the picture has no pixels to read.
    return r.plane != nullptr || r.width == 0 || r.height == 0;
}

std::array<NamedMeasure, std::size(kMeasureNames)> NamedMeasures(const ApproximationMeasures& m) {
    // The order must match kMeasureNames, since values and names are paired by index alone.
    const int64_t counts[kMeasureCounts] = {m.pixels, m.dark, m.lower, m.upper, m.Boundary()};
    const double ratios[] = {m.Accuracy(), m.Roughness()};
    // Checks the number of entries, not their order.
    static_assert(kMeasureCounts + std::size(ratios) == std::size(kMeasureNames));
    std::array<NamedMeasure, std::size(kMeasureNames)> named{};
    for (size_t i = 0; i < named.size(); ++i) {
        // Indices 0 to 4 read counts; index 5 is the first ratio, ratios[0]. The field that does
        // not apply is set to 0.
        const bool ratio = i >= kMeasureCounts;
        named[i] = {kMeasureNames[i], ratio, ratio ? 0 : counts[i],
                    ratio ? ratios[i - kMeasureCounts] : 0.0};
    }
    return named;
}

std::string MeasureText(const NamedMeasure& measure) {
    if (!measure.ratio) {
        return std::to_string(measure.count);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", measure.value);
    return text;
}

PixelRect VisitedPixels(const ApproximationMeasureRequest& request) {
    if (!request.allShifts) {
        return request.block.GridOf(request.width, request.height).Blocks();
    }
    // Row spans depend on the vertical shift only and column spans on the horizontal one.
    PixelRect visited;
    // The largest bottom is enough because shift 0 starts at row 0. With height 5 and block height
    // 2, shift 0 has blocks at rows 0 and 2 and ends at 4, shift 1 has one at row 1 and ends at 3,
    // so bottom is 4.
    for (int32_t shiftY = 0; shiftY < request.block.blockHeight; ++shiftY) {
        const PixelRect rows = GridOf(request, shiftY, 0).Blocks();
        // A grid without blocks must not extend the rectangle. Shift 0 in the other direction has
        // a block whenever any shift has, so no rows are missed.
        if (rows.Area() > 0) {
            visited.bottom = std::max(visited.bottom, rows.bottom);
        }
    }
    for (int32_t shiftX = 0; shiftX < request.block.blockWidth; ++shiftX) {
        const PixelRect columns = GridOf(request, 0, shiftX).Blocks();
        if (columns.Area() > 0) {
            visited.right = std::max(visited.right, columns.right);
        }
    }
    return visited;
}

// For bytes, below 1 means equal to 0, so the threshold counter does the work.
int64_t CountBlack(const uint8_t* image, int32_t width, const PixelRect& rect) {
    return CountBelow(image, width, rect, 1);
}

MeasureStatus MeasureApproximation(const ApproximationMeasureRequest& request,
                                   ApproximationMeasures& measures) {
    // A bad request returns before measures is touched; later returns overwrite it.
    if (!IsValidMeasureRequest(request)) {
        return MeasureStatus::BadRequest;
    }
    measures = {};
    const PixelRect visited = VisitedPixels(request);
    measures.pixels = visited.Area();
    // Leaves all counts 0, for which Accuracy gives 1 and Roughness 0.
    if (measures.pixels == 0) {
        return MeasureStatus::Ok;
    }
    if (!request.allShifts) {
        // One grid: its blocks are the visited pixels, and each block's extremes decide it.
        const GridCounts counts =
            CountGrid(request.plane, request.width,
                      request.block.GridOf(request.width, request.height), request.threshold);
        measures.dark = counts.dark;
        measures.lower = counts.lower;
        measures.upper = counts.upper;
        return MeasureStatus::Ok;
    }
    // Counted over the rectangle, so a pixel that lies in blocks of several shifts counts once.
    measures.dark = CountBelow(request.plane, request.width, visited, request.threshold);

    // What the view of each approximation shows with all shifts: the shift union. The one on
    // view is counted; the other is counted from its rows of bits, no image made.
    auto blackOf = [&](Approximation kind, int64_t& black) {
        // The supplied image is used just for its own kind. It must match the plane, block size
        // and threshold, which is not checked here.
        if (request.shownUnion && request.shownUnionKind == kind) {
            black = CountBlack(request.shownUnion, request.width, visited);
            return true;
        }
        return CountShiftUnionBlack(request.plane, request.width, request.height,
                                    request.block.blockHeight, request.block.blockWidth,
                                    request.threshold, kind, visited.bottom, visited.right, black);
    };
    if (!blackOf(Approximation::Lower, measures.lower) ||
        !blackOf(Approximation::Upper, measures.upper)) {
        // Clears dark, pixels and a possibly finished lower count, so a failure leaves no partial
        // result.
        measures = {};
        return MeasureStatus::LowMemory;
    }
    return MeasureStatus::Ok;
}

NewVexelMeasures MeasureNewVexel(const uint8_t* image, size_t pixelCount) {
    NewVexelMeasures measures;
    // Counted as rows of a fixed length, so the rows spread over the threads, and the rest.
    constexpr int32_t kRow = 4096;
    // For 10000 pixels this gives 2 rows, 8192 pixels, and the loop below counts the other 1808.
    // Under 4096 pixels there are no rows and the loop counts everything.
    const size_t rows = pixelCount / kRow;
    size_t black = size_t(CountBelow(image, kRow, PixelRect{0, 0, int32_t(rows), kRow}, 1));
    for (size_t i = rows * kRow; i < pixelCount; ++i) {
        black += image[i] == 0;
    }
    measures.inside = int64_t(black);
    // Taken as the remainder, so the two counts add up to pixelCount and a nonzero byte counts as
    // outside whatever its value.
    measures.outside = int64_t(pixelCount - black);
    return measures;
}

}  // namespace imbrica
