// SPDX-License-Identifier: GPL-3.0-or-later
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "python/ArrayArgs.h"
#include "python/Functions.h"
#include "python/KeptPlanes.h"
#include "python/ModuleServices.h"
#include "python/Parameters.h"
#include "vexel/BinSnap.h"
#include "vexel/MeasureSweep.h"
#include "vexel/PlaneHistogram.h"
#include "vexel/RoughMeasures.h"
#include "vexel/SweepText.h"
#include "vexel/VexelEngine.h"

namespace imbrica::python {

namespace {

std::vector<py::ssize_t> ShapeOf(const ImageShape& shape) {
    std::vector<py::ssize_t> dims{py::ssize_t(shape.height), py::ssize_t(shape.width)};
    if (shape.channels == 3) {
        dims.push_back(3);
    }
    return dims;
}

size_t BytesOf(const ImageShape& shape) {
    return size_t(shape.Pixels()) * size_t(shape.channels);
}

// The engine's result (or union) as an array of the input's shape, its plane kept for the next
// call when the array is freed, and what else the engine holds of that size kept now; an empty
// image has no buffer.
py::array_t<uint8_t> ResultArray(CVexelEngine& engine, std::unique_ptr<uint8_t[]> result,
                                 const ImageShape& shape) {
    const size_t bytes = BytesOf(shape);
    KeepEnginePlanes(engine, bytes);
    if (!result) {
        return py::array_t<uint8_t>(ShapeOf(shape));
    }
    return KeptPlaneArray(std::move(result), bytes, ShapeOf(shape));
}

py::array_t<uint8_t> Mosaic(const py::handle& imageArg, const py::handle& block,
                            const py::handle& shift, const py::handle& aggregate) {
    const ByteArray image = ByteArrayArg(imageArg, "image");
    const ImageShape shape = ImageOrPlaneShape(image, "image");
    const MosaicRequest request{BlockArg(block, shift), AggregateArg(aggregate)};
    CVexelEngine engine;
    LendKeptPlanes(engine, BytesOf(shape), 1);
    Status status;
    {
        py::gil_scoped_release unlocked;
        // Each channel is its own mosaic, so RGB pixels take the path of blue-green-red ones.
        status = shape.channels == 3
                     ? engine.BuildRgbMosaic(image.data(), shape.width, shape.height, request)
                     : engine.BuildMosaic(image.data(), shape.width, shape.height, request);
    }
    ThrowIfFailed(status);
    std::unique_ptr<uint8_t[]> result = engine.TakeResult();
    return ResultArray(engine, std::move(result), shape);
}

py::array_t<uint8_t> ApproximationOf(const py::handle& planeArg, const py::handle& kind,
                                     const py::handle& threshold, const py::handle& block,
                                     const py::handle& shift, const py::handle& allShiftsArg) {
    const ByteArray plane = ByteArrayArg(planeArg, "plane");
    const ImageShape shape = PlaneShape(plane, "plane");
    const bool allShifts = FlagArg(allShiftsArg, "all_shifts");
    const ApproximationRequest request{BlockArg(block, shift), uint8_t(ThresholdArg(threshold)),
                                       ApproximationArg(kind), allShifts};
    CVexelEngine engine;
    LendKeptPlanes(engine, BytesOf(shape), allShifts ? 2 : 1);  // the union's too
    Status status;
    {
        py::gil_scoped_release unlocked;
        status = engine.BuildApproximation(plane.data(), shape.width, shape.height, request);
    }
    ThrowIfFailed(status);
    std::unique_ptr<uint8_t[]> shown = allShifts ? engine.TakeShiftUnion() : engine.TakeResult();
    return ResultArray(engine, std::move(shown), shape);
}

// Runs the new vexel of the picked rows in engine; attrs must outlive the engine's use of it.
ImageShape RunNewVexel(CVexelEngine& engine, const ByteArray& attrs, const py::handle& rows,
                       const py::handle& bins, const py::handle& snap, const py::handle& kmeans,
                       bool entropy) {
    const ImageShape shape = AttributesShape(attrs, "attrs");
    NewVexelRequest request;
    request.selection = RowsArg(rows, attrs.data(), shape.Pixels());
    request.bins = BinsArg(bins);
    request.mode = SnapArg(snap);
    request.kmeans = FlagArg(kmeans, "kmeans");
    request.entropy = entropy;
    // The entropy image's plane too.
    LendKeptPlanes(engine, BytesOf(shape), entropy ? 2 : 1);
    Status status;
    {
        py::gil_scoped_release unlocked;
        status = engine.BeginNewVexel(shape.width, shape.height, request);
    }
    ThrowIfFailed(status);
    WarnEmptyClusters(status);
    return shape;
}

py::array_t<uint8_t> NewVexel(const py::handle& attrsArg, const py::handle& rows,
                              const py::handle& bins, const py::handle& snap,
                              const py::handle& kmeans, const py::handle& entropy) {
    const ByteArray attrs = ByteArrayArg(attrsArg, "attrs");
    CVexelEngine engine;
    const ImageShape shape =
        RunNewVexel(engine, attrs, rows, bins, snap, kmeans, FlagArg(entropy, "entropy"));
    std::unique_ptr<uint8_t[]> result = engine.TakeResult();
    return ResultArray(engine, std::move(result), shape);
}

std::vector<std::optional<std::pair<int32_t, int32_t>>> KMeansBins(const py::handle& planeArg,
                                                                   const py::handle& binsArg) {
    const ByteArray plane = ByteArrayArg(planeArg, "plane");
    const ImageShape shape = PlaneShape(plane, "plane");
    const int32_t bins = BinsArg(binsArg);
    BinSet set{std::make_unique<int32_t[]>(size_t(bins)),
               std::make_unique<int32_t[]>(size_t(bins))};
    Status status;
    {
        py::gil_scoped_release unlocked;
        status = CVexelEngine::ComputeKMeansBins(bins, plane.data(), size_t(shape.Pixels()), set);
    }
    ThrowIfFailed(status);
    std::vector<std::optional<std::pair<int32_t, int32_t>>> result;
    for (int32_t j = 0; j < bins; ++j) {
        const int32_t low = set.pLow[size_t(j)];
        const int32_t high = set.pHigh[size_t(j)];
        result.push_back(IsEmptyBin(low, high) ? std::nullopt
                                               : std::optional(std::pair{low, high}));
    }
    return result;
}

py::dict Stats(const py::handle& planeArg, const py::handle& threshold, const py::handle& block,
               const py::handle& shift, const py::handle& allShifts) {
    const ByteArray plane = ByteArrayArg(planeArg, "plane");
    const ImageShape shape = PlaneShape(plane, "plane");
    const BlockParams grid = BlockArg(block, shift);
    const ApproximationMeasureRequest request{plane.data(),
                                              shape.width,
                                              shape.height,
                                              grid.blockHeight,
                                              grid.blockWidth,
                                              grid.shiftY,
                                              grid.shiftX,
                                              uint8_t(ThresholdArg(threshold)),
                                              FlagArg(allShifts, "all_shifts")};
    ApproximationMeasures measures;
    MeasureStatus status;
    {
        py::gil_scoped_release unlocked;
        status = MeasureApproximation(request, measures);
    }
    if (status == MeasureStatus::LowMemory) {
        throw OutOfMemory("Low memory!");
    }
    using namespace pybind11::literals;
    return py::dict("pixels"_a = measures.pixels, "dark"_a = measures.dark,
                    "lower"_a = measures.lower, "upper"_a = measures.upper,
                    "boundary"_a = measures.Boundary(), "accuracy"_a = measures.Accuracy(),
                    "roughness"_a = measures.Roughness());
}

// The approximation measures of plane and, when rows are picked, the new vexel's inside and
// outside pixels (before any entropy), the keys in the order imbrica-cli stats prints them.
py::dict Measures(const py::handle& planeArg, const py::handle& threshold, const py::handle& block,
                  const py::handle& shift, const py::handle& allShifts, const py::handle& attrsArg,
                  const py::handle& rows, const py::handle& bins, const py::handle& snap,
                  const py::handle& kmeans) {
    py::dict result = Stats(planeArg, threshold, block, shift, allShifts);
    if (rows.is_none() || py::len(rows) == 0) {
        return result;
    }
    if (attrsArg.is_none()) {
        throw py::type_error("rows need attrs, the (9, H, W) attribute images");
    }
    const ByteArray attrs = ByteArrayArg(attrsArg, "attrs");
    CVexelEngine engine;
    const ImageShape shape = RunNewVexel(engine, attrs, rows, bins, snap, kmeans, false);
    const NewVexelMeasures& counts = engine.GetNewVexelMeasures();
    result["inside"] = counts.inside;
    result["outside"] = counts.outside;
    KeepEnginePlanes(engine, BytesOf(shape));
    return result;
}

// The measures of every threshold 0 .. 255: a dict of 256-long arrays, the keys in the order of
// imbrica-cli sweep's columns.
py::dict Sweep(const py::handle& planeArg, const py::handle& block, const py::handle& shift,
               const py::handle& allShifts) {
    const ByteArray plane = ByteArrayArg(planeArg, "plane");
    const ImageShape shape = PlaneShape(plane, "plane");
    const BlockParams grid = BlockArg(block, shift);
    const ApproximationMeasureRequest request{plane.data(),
                                              shape.width,
                                              shape.height,
                                              grid.blockHeight,
                                              grid.blockWidth,
                                              grid.shiftY,
                                              grid.shiftX,
                                              0,
                                              FlagArg(allShifts, "all_shifts")};
    MeasureSweep sweep;
    MeasureStatus status;
    {
        py::gil_scoped_release unlocked;
        status = SweepMeasures(request, sweep);
    }
    if (status == MeasureStatus::LowMemory) {
        throw OutOfMemory("Low memory!");
    }
    py::array_t<int64_t> columns[6] = {py::array_t<int64_t>(256), py::array_t<int64_t>(256),
                                       py::array_t<int64_t>(256), py::array_t<int64_t>(256),
                                       py::array_t<int64_t>(256), py::array_t<int64_t>(256)};
    py::array_t<double> accuracy(256), roughness(256);
    for (size_t t = 0; t < sweep.size(); ++t) {
        const ApproximationMeasures& m = sweep[t];
        const int64_t values[6] = {int64_t(t), m.pixels, m.dark, m.lower, m.upper, m.Boundary()};
        for (int c = 0; c < 6; ++c) {
            columns[c].mutable_data()[t] = values[c];
        }
        accuracy.mutable_data()[t] = m.Accuracy();
        roughness.mutable_data()[t] = m.Roughness();
    }
    py::dict result;
    for (int c = 0; c < 6; ++c) {
        result[kSweepColumns[c]] = columns[c];
    }
    result[kSweepColumns[6]] = accuracy;
    result[kSweepColumns[7]] = roughness;
    return result;
}

py::array_t<int64_t> HistogramOf(const py::handle& planeArg) {
    const ByteArray plane = ByteArrayArg(planeArg, "plane");
    const ImageShape shape = ImageOrPlaneShape(plane, "plane");
    if (shape.channels != 1) {
        throw py::type_error("plane must have shape (H, W)");
    }
    py::array_t<int64_t> counts(256);
    Histogram histogram;
    {
        py::gil_scoped_release unlocked;
        histogram = ComputeHistogram(plane.data(), size_t(shape.Pixels()));
    }
    std::copy(histogram.begin(), histogram.end(), counts.mutable_data());
    return counts;
}

}  // namespace

void RegisterVexelFunctions(py::module_& m) {
    using namespace pybind11::literals;
    const auto pair = [](int a, int b) { return py::make_tuple(a, b); };
    m.def("mosaic", &Mosaic, "image"_a, "block"_a = pair(2, 2), "shift"_a = pair(0, 0),
          "aggregate"_a = "average",
          R"(The block mosaic of an attribute plane (H, W) or an RGB image (H, W, 3).

block=(height, width), each 1 to 16; shift=(y, x), each 0 to its block size - 1: the first
blocks start at row y and column x. aggregate: "average", "min", "max" or "median". Returns an
array of the image's shape: each block filled with the aggregate of its pixels (per channel),
the strips no block covers holding the image itself.)");
    m.def("approximation", &ApproximationOf, "plane"_a, "kind"_a = "upper", "threshold"_a = 128,
          "block"_a = pair(2, 2), "shift"_a = pair(0, 0), "all_shifts"_a = false,
          R"(A threshold approximation of an attribute plane (H, W) on the block grid.

A pixel below threshold (0 to 255) is dark. kind: "upper" (a block is black when any of its
pixels is dark), "lower" (black when all are) or "border" (black when some row of the block
holds a dark pixel and one that is not). block and shift as for mosaic. all_shifts=True gives
the union over every shift the block size allows (shift is not used): a pixel is white when
some shift leaves it white inside a block, and black elsewhere. Returns (H, W) uint8 of 0
and 255; without all_shifts the strips outside the blocks hold the plane itself.)");
    m.def("new_vexel", &NewVexel, "attrs"_a, "rows"_a = py::dict(), "bins"_a = 1,
          "snap"_a = "decision", "kmeans"_a = false, "entropy"_a = false,
          R"(The new vexel: the decision image of the picked attribute rows.

attrs: (9, H, W) uint8 as attributes() gives. rows: {k: (centre, width)}, k the slot 1 to 9,
centre 0 to 255, width 0 to 128. bins: 1 to 32, the fixed bin width or the number of K-means
bins (kmeans=True). snap: "decision" keeps the ranges, "upper" widens them to whole bins,
"lower" narrows them. entropy=True gives the 3 x 3 local entropy image instead. Returns
(H, W) uint8: 0 where every picked value lies in its range, 255 elsewhere (or the entropy's
grey levels). An empty K-means bin gives a RuntimeWarning, as the window shows a message.)");
    m.def("kmeans_bins", &KMeansBins, "plane"_a, "bins"_a = 8,
          R"(The K-means bins of an attribute plane (H, W), as the new vexel snaps to them.

Returns bins (1 to 32) entries, each the (low, high) values of one bin, both included, or
None for a bin that ended empty. The entries come in the order K-means leaves its bins,
which is not sorted by value: snapping takes the first bin, in this order, that holds a
bound. A flat plane (one value v) gives (v, v) for every bin; a plane of fewer pixels than
bins leaves the last bins empty (None), each with a RuntimeWarning in new_vexel().)");
    m.def("measures", &Measures, "plane"_a, "threshold"_a = 128, "block"_a = pair(2, 2),
          "shift"_a = pair(0, 0), "all_shifts"_a = false, "attrs"_a = py::none(),
          "rows"_a = py::none(), "bins"_a = 1, "snap"_a = "decision", "kmeans"_a = false,
          R"(The rough-set measures, as imbrica-cli stats prints them (stats is another name
for this function).

A dict of pixels (inside a visited block; with all_shifts inside a visited block of some
shift), dark (visited and below threshold), lower and upper (visited pixels black in those
views), boundary (upper - lower), accuracy (lower / upper, 1 when both are 0) and roughness
(1 - accuracy) of plane (H, W) on the block grid.

With rows (and attrs, the (9, H, W) attribute images), also inside and outside: the black
and white pixels of the new vexel image of those rows with the given bins, snap and kmeans,
as new_vexel() takes them, before any entropy. They are the 1 and 0 decisions of
table(attrs, rows, decision="new-vexel", bins=..., snap=..., kmeans=...); they equal the
default table's decisions only with snap="decision", since that table never snaps its
ranges to bins.)");
    m.attr("stats") = m.attr("measures");
    m.def("sweep", &Sweep, "plane"_a, "block"_a = pair(2, 2), "shift"_a = pair(0, 0),
          "all_shifts"_a = false,
          R"(The measures of measures() at every threshold 0 to 255 at once, as imbrica-cli sweep
prints them: a dict of 256-long numpy arrays threshold, pixels, dark, lower, upper, boundary
(int64) and accuracy, roughness (float64), entry t what measures(plane, t, block, shift,
all_shifts) gives. One pass over the plane, whatever the number of thresholds.

Example:
    >>> import pandas
    >>> curve = pandas.DataFrame(imbrica.sweep(plane, block=(8, 8), all_shifts=True))
    >>> best = curve[(curve.dark > 0) & (curve.dark < curve.pixels)].accuracy.idxmax()
)");
    m.def("histogram", &HistogramOf, "plane"_a,
          R"(The 256-bin histogram of a plane (H, W): an int64 array, entry v the number of
pixels of value v.)");
}

}  // namespace imbrica::python
