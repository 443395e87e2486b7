// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "vexel/PlaneHistogram.h"
#include "vexel/RoughMeasures.h"

namespace imbrica {

// The measures of every threshold 0 .. 255: row T is what MeasureApproximation gives with the
// threshold T and the same grid and allShifts.
using MeasureSweep = std::array<ApproximationMeasures, 256>;

// Every row in one pass over the plane, whatever the number of thresholds. The request's
// threshold and shown union are not read. planeValues, when given, is the histogram of the
// whole plane (ComputeHistogram of its width x height bytes): the dark counts are then taken
// from it rather than counted again.
MeasureStatus SweepMeasures(const ApproximationMeasureRequest& request, MeasureSweep& sweep,
                            const Histogram* planeValues = nullptr);

// SweepMeasures with allShifts, and in the same pass the shift union of kind at the request's
// threshold: shiftUnion and result become, byte for byte, what UniteShifts writes. With no block
// of any shift the union is all black and the result is not written. BadRequest, writing
// nothing, for one shift.
MeasureStatus SweepAndUniteShifts(const ApproximationMeasureRequest& request, Approximation kind,
                                  uint8_t* result, uint8_t* shiftUnion, MeasureSweep& sweep,
                                  const Histogram* planeValues = nullptr);

// The threshold of the best accuracy among those at which some visited pixel is dark and not
// every one is, the lowest of equals; -1 when no threshold is such.
int BestAccuracyThreshold(const MeasureSweep& sweep);

}  // namespace imbrica
