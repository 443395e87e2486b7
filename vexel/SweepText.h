// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "vexel/MeasureSweep.h"
#include "vexel/RoughMeasures.h"

namespace imbrica {

// The names of a sweep's columns, in order: threshold, then the measures' (pixels, dark, lower,
// upper, boundary, accuracy, roughness).
inline constexpr const char* kSweepColumns[] = {
    "threshold",      kMeasureNames[0], kMeasureNames[1], kMeasureNames[2],
    kMeasureNames[3], kMeasureNames[4], kMeasureNames[5], kMeasureNames[6]};
static_assert(std::size(kSweepColumns) == 1 + std::size(kMeasureNames));

// CSV: the header of the column names, then a line per threshold 0 .. 255; accuracy and
// roughness with 6 decimals, as the measures print them. Lines end in LF.
std::string SweepCsv(const MeasureSweep& sweep);

// One JSON object of arrays: each column name with its 256 values.
std::string SweepJson(const MeasureSweep& sweep);

// Writes text to fileName through a replacing file (whole or not at all; /dev/stdout writes
// standard output). An empty string, or the system's reason for the failure.
std::string WriteTextFile(const std::string& fileName, const std::string& text);

}  // namespace imbrica
