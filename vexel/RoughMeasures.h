// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "vexel/ApproximationKernels.h"
#include "vexel/BlockGrid.h"
#include "vexel/VexelRequest.h"

namespace imbrica {

// The rough-set measures of the threshold approximations of one attribute plane. X is the set
// of dark pixels (value below the threshold) among the visited pixels, those inside a block of
// the grid, or with allShifts inside a block of some shift's grid. lower and upper count the
// visited pixels that the "Lower" and "Upper" views show black with the same grid, threshold
// and allShifts, so lower <= dark <= upper.
struct ApproximationMeasures {
    int64_t pixels = 0;  // visited pixels
    int64_t dark = 0;    // |X|
    int64_t lower = 0;   // |lower approximation|
    int64_t upper = 0;   // |upper approximation|

    int64_t Boundary() const { return upper - lower; }
    // alpha = |lower| / |upper|, 1 when both are empty.
    double Accuracy() const { return upper == 0 ? 1.0 : double(lower) / double(upper); }
    double Roughness() const { return 1.0 - Accuracy(); }
};

// The measures by name, in the order imbrica-cli stats prints them and the module's measures()
// gives them, and the sweep's columns after the threshold: the five counts, then the ratios.
inline constexpr const char* kMeasureNames[] = {"pixels",   "dark",     "lower",    "upper",
                                                "boundary", "accuracy", "roughness"};
inline constexpr size_t kMeasureCounts = 5;

struct NamedMeasure {
    const char* name;
    bool ratio;     // accuracy or roughness; the others are pixel counts
    int64_t count;  // a count's value
    double value;   // a ratio's value
};
std::array<NamedMeasure, std::size(kMeasureNames)> NamedMeasures(const ApproximationMeasures& m);
// As stats and sweep print it: a count in decimal, a ratio with 6 decimals ("0.500000").
std::string MeasureText(const NamedMeasure& measure);

// What the measures are taken of: the plane (width x height bytes, rows without padding) and
// the approximation controls. The block grid's shifts are ignored with allShifts (the union
// runs over every shift).
struct ApproximationMeasureRequest {
    const uint8_t* plane = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    BlockParams block;
    uint8_t threshold = kThreshold.defaultValue;
    bool allShifts = false;
    // With allShifts, the shift union of one kind (lower or upper) already made for these very
    // parameters, as a view shows it: counted instead of made again. Null makes both.
    const uint8_t* shownUnion = nullptr;
    Approximation shownUnionKind = Approximation::Lower;
};

// The visited pixels. One shift's blocks tile a rectangle: bands from shiftY, blocks from
// shiftX, as many as the grid's strict tests allow. Every pair of shifts is run with "All
// shifts", so the union of their rectangles is the product of the unions of their row and
// column spans: again a rectangle, from row and column 0 when any block exists.
PixelRect VisitedPixels(const ApproximationMeasureRequest& request);

enum class MeasureStatus {
    Ok,
    BadRequest,  // no plane, a negative size, or a block size or shift out of range
    LowMemory,   // the working memory could not be had
};

// No plane, a negative size, or a block size or shift out of range make a request invalid.
bool IsValidMeasureRequest(const ApproximationMeasureRequest& request);

// Measures for one shift from the extremes of each block (a block is black in the upper view
// when its minimum is dark, in the lower one when its maximum is); for all shifts from the
// shift union the views show, counted inside the visited rectangle from its rows of bits (or,
// for the union on view, from that image), no image of the plane's size made.
MeasureStatus MeasureApproximation(const ApproximationMeasureRequest& request,
                                   ApproximationMeasures& measures);

// Pixels of value 0 in the rectangle of an image of rows `width` bytes long.
int64_t CountBlack(const uint8_t* image, int32_t width, const PixelRect& rect);

// The pixels of the new vexel image (before any entropy) that are black, every picked value
// inside its range (the table's decision 1), and white (decision 0).
struct NewVexelMeasures {
    int64_t inside = 0;
    int64_t outside = 0;

    int64_t Pixels() const { return inside + outside; }
    double InsideShare() const { return Pixels() == 0 ? 0.0 : double(inside) / double(Pixels()); }
};

// Their names, in the order stats prints them after the approximations' measures.
inline constexpr const char* kNewVexelMeasureNames[] = {"inside", "outside"};

// Counts the black and white pixels of a two-valued image of pixelCount bytes.
NewVexelMeasures MeasureNewVexel(const uint8_t* image, size_t pixelCount);

}  // namespace imbrica
