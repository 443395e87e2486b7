// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "vexel/ApproximationKernels.h"
#include "vexel/BlockGrid.h"
#include "vexel/ParameterLimits.h"
#include "vexel/PlaneHistogram.h"
#include "vexel/ValueRange.h"

namespace imbrica {

// Block aggregates of the mosaic.
enum Aggregate : int32_t { kAverage = 0, kMin = 1, kMax = 2, kMedian = 3 };

// The block grid's size and shifts.
struct BlockParams {
    int32_t blockHeight = kBlockHeight.defaultValue;
    int32_t blockWidth = kBlockWidth.defaultValue;
    int32_t shiftY = kShiftY.defaultValue;
    int32_t shiftX = kShiftX.defaultValue;

    // Block sizes 1 to 16 and shifts of at least 0: the kernels' working memory is sized for
    // those, so other values compute nothing. (A shift at or past its block size is a valid
    // grid, with fewer blocks.)
    bool Valid() const {
        return kBlockHeight.limit.Holds(blockHeight) && kBlockWidth.limit.Holds(blockWidth) &&
               shiftY >= 0 && shiftX >= 0;
    }
    BlockGrid GridOf(int32_t width, int32_t height) const {
        return BlockGrid::Of(width, height, blockHeight, blockWidth, shiftY, shiftX);
    }
};

// The block mosaic of the frame or of one attribute image.
struct MosaicRequest {
    BlockParams block;
    int32_t aggregate = kAverage;
};

// A threshold approximation of an attribute image on the block grid, or (allShifts) its union
// over every shift the block size allows, in which case the grid's shifts are not used.
struct ApproximationRequest {
    BlockParams block;
    uint8_t threshold = kThreshold.defaultValue;  // a pixel below it is dark
    Approximation kind = Approximation::Upper;
    bool allShifts = false;
    // With allShifts: the measures of every threshold on the same plane and
    // block size are wanted too, made in the union's own pass (see GetSweep); planeValues, when
    // given, is the histogram of the whole source, as SweepMeasures takes it.
    bool sweep = false;
    const Histogram* planeValues = nullptr;
};

// How the new vexel's ranges are fitted to bins: "Upper" widens them to whole bins, "Lower"
// narrows them, "Decision" keeps them; None stands for no mode checked at all.
enum class NewVexelMode { Decision, Upper, Lower, None };

// The new vexel: the picked rows with their planes and unsnapped ranges, the bin value, the
// mode, K-means bins and the entropy image.
struct NewVexelRequest {
    AttributeSelection selection;
    int32_t bins = kBins.defaultValue;  // fixed bin width, or the number of K-means bins
    NewVexelMode mode = NewVexelMode::Decision;
    bool kmeans = false;
    bool entropy = false;
};

}  // namespace imbrica
