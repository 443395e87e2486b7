// SPDX-License-Identifier: GPL-3.0-or-later
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/MessageTexts.h"
#include "python/ArrayArgs.h"
#include "python/Functions.h"
#include "python/KeptPlanes.h"
#include "python/ModuleServices.h"
#include "python/Parameters.h"
#include "vexel/BinSnap.h"
#include "vexel/BlockGrid.h"
#include "vexel/MeasureSweep.h"
#include "vexel/ParameterChoices.h"
#include "vexel/PlaneHistogram.h"
#include "vexel/RoughMeasures.h"
#include "vexel/SweepText.h"
#include "vexel/VexelEngine.h"

namespace imbrica::python {

namespace {

// Gives Python the mosaic, approximation and new vexel images, the mask of covered pixels, the
// K-means bins, the measures and the histogram. A call reads its arguments under the interpreter
// lock, builds a request for the core, releases the lock while the core computes, then turns a
// failed status into an exception and the result into numpy arrays or Python values. The image
// functions lend kept planes to a fresh engine and give its planes back afterwards, so repeated
// calls can reuse the memory. Requests hold bare pointers into the input arrays, which therefore
// stay in scope until the core is done.
std::vector<py::ssize_t> ShapeOf(const ImageShape& shape) {
    std::vector<py::ssize_t> dims{py::ssize_t(shape.height), py::ssize_t(shape.width)};
    if (shape.channels == 3) {
        dims.push_back(3);
    }
    return dims;
}

// The size under which planes are lent and kept: 10 x 20 pixels in RGB make 600 bytes. It is
// multiplied as size_t, not in 32 bits.
size_t BytesOf(const ImageShape& shape) {
    return size_t(shape.Pixels()) * size_t(shape.channels);
}

// The engine's result (or union) as an array of the input's shape, its plane kept for the next
// call when the array is freed, and what else the engine holds of that size kept now; an empty
// image has no buffer.
py::array_t<uint8_t> ResultArray(CVexelEngine& engine, std::unique_ptr<uint8_t[]> result,
                                 const ImageShape& shape) {
    const size_t bytes = BytesOf(shape);
    // The caller's TakeViewImage has already run as an argument of this call, so the result plane
    // is no longer the engine's and is not among those kept here.
    KeepEnginePlanes(engine, bytes);
    if (!result) {
        return py::array_t<uint8_t>(ShapeOf(shape));
    }
    // Ownership of the plane passes to the array, so result must not be used after this line.
    return KeptPlaneArray(std::move(result), bytes, ShapeOf(shape));
}

// Marks the pixels inside the blocks of the grid (every grid the block size allows, with
// allShifts) in a height x width mask.
void MarkCovered(bool* mask, int32_t height, int32_t width, const BlockParams& grid,
                 bool allShifts) {
    const auto mark = [&](int32_t shiftY, int32_t shiftX) {
        // Of takes the image as width, height but the block and the shift as height, width and y,
        // x; all are integers, so a swapped pair would still compile.
        const PixelRect blocks =
            BlockGrid::Of(width, height, grid.blockHeight, grid.blockWidth, shiftY, shiftX)
                .Blocks();
        for (int32_t y = blocks.top; y < blocks.bottom; ++y) {
            // bottom and right are exclusive. A 3 x 3 image with 2 x 2 blocks at shift 0, 0 has
            // one block, so columns 0 and 1 of rows 0 and 1 are set. Pixels outside keep their
            // value, which is why the mask has to arrive filled with false.
            std::fill(mask + int64_t(y) * width + blocks.left,
                      mask + int64_t(y) * width + blocks.right, true);
        }
    };
    if (!allShifts) {
        mark(grid.shiftY, grid.shiftX);
        return;
    }
    // Goes through blockHeight x blockWidth grids, 16 of them for 4 x 4 blocks, and ignores the
    // shift given. Grids overlap, which does no harm because marking only ever sets true.
    for (int32_t shiftY = 0; shiftY < grid.blockHeight; ++shiftY) {
        for (int32_t shiftX = 0; shiftX < grid.blockWidth; ++shiftX) {
            mark(shiftY, shiftX);
        }
    }
}

py::array_t<bool> FalseMask(const ImageShape& shape) {
    // A numpy bool takes one byte, so the pixel count is also the byte count.
    RefuseUnlessMemoryFits(uint64_t(shape.Pixels()), "The mask needs");
    py::array_t<bool> mask({py::ssize_t(shape.height), py::ssize_t(shape.width)});
    // A new numpy array holds whatever was in its memory, and MarkCovered writes only the true
    // pixels.
    std::fill_n(mask.mutable_data(), shape.Pixels(), false);
    return mask;
}

// The black pixels of an image (H, W) as a mask; with covered, only those it marks too.
py::array_t<bool> BlackMask(const py::array_t<uint8_t>& image, const ImageShape& shape,
                            const py::array_t<bool>* covered) {
    RefuseUnlessMemoryFits(uint64_t(shape.Pixels()), "The mask needs");
    py::array_t<bool> mask({py::ssize_t(shape.height), py::ssize_t(shape.width)});
    const uint8_t* pixels = image.data();
    const bool* inside = covered ? covered->data() : nullptr;
    bool* out = mask.mutable_data();
    // The lock stays free until the function ends. The pointers were taken above, and handing mask
    // back changes no reference count, so code added after this line must not touch Python
    // objects.
    py::gil_scoped_release unlocked;
    for (int64_t i = 0; i < shape.Pixels(); ++i) {
        // Without covered each black pixel counts; with it a black pixel has to lie inside a block
        // as well.
        out[i] = pixels[i] == 0 && (!inside || inside[i]);
    }
    return mask;
}

// Settles the arguments first, so that a wrong block or aggregate throws before the engine is made
// or planes are lent.
py::array_t<uint8_t> Mosaic(const py::handle& imageArg, const py::handle& block,
                            const py::handle& shift, const py::handle& aggregate) {
    const ByteArray image = ByteArrayArg(imageArg, "image");
    const ImageShape shape = ImageOrPlaneShape(image, "image");
    const MosaicRequest mosaic{BlockArg(block, shift), AggregateArg(aggregate)};
    // Each channel is its own mosaic, so RGB pixels take the path of blue-green-red ones.
    const ViewRequest request =
        shape.channels == 3 ? ViewRequest{RgbMosaicRequest{mosaic}} : ViewRequest{mosaic};
    CVexelEngine engine;
    // One plane of the result's size, three bytes a pixel for RGB; it has to be lent before
    // BuildView, which is where the engine needs it.
    LendKeptPlanes(engine, BytesOf(shape), 1);
    ViewImage shown;
    {
        py::gil_scoped_release unlocked;
        shown = engine.BuildView(image.data(), shape.width, shape.height, request);
    }
    // The status is looked at before the image is taken: after a failure there is no result to
    // wrap.
    ThrowIfFailed(shown.status);
    return ResultArray(engine, engine.TakeViewImage(shown), shape);
}

// Returns the image of 0 and 255 or, with mask, a bool array made from that image by calling
// itself once with mask off. The return type is py::object because the two arrays differ in type.
py::object ApproximationOf(const py::handle& planeArg, const py::handle& kind,
                           const py::handle& threshold, const py::handle& block,
                           const py::handle& shift, const py::handle& allShiftsArg,
                           const py::handle& maskArg) {
    const ByteArray plane = ByteArrayArg(planeArg, "plane");
    const ImageShape shape = PlaneShape(plane, "plane");
    const bool allShifts = FlagArg(allShiftsArg, "all_shifts");
    // All arguments are checked here, also when a mask is asked for, since the mask needs the
    // block and all_shifts again below.
    const ApproximationRequest request{BlockArg(block, shift), uint8_t(ThresholdArg(threshold)),
                                       ApproximationArg(kind), allShifts};
    if (FlagArg(maskArg, "mask")) {
        // Black inside the blocks: the pixels outside hold the plane (one shift) or are black
        // (all shifts), and neither is the approximation's.
        const auto image = py::reinterpret_borrow<py::array_t<uint8_t>>(ApproximationOf(
            planeArg, kind, threshold, block, shift, allShiftsArg, py::bool_(false)));
        py::array_t<bool> covered = FalseMask(shape);
        // Needed because a pixel outside the blocks can be 0 by its own value. In the docstring's
        // 3 x 3 plane the "upper" image has 4 black pixels in its block and 5 zeros outside it: 9
        // black pixels, of which the mask keeps 4.
        MarkCovered(covered.mutable_data(), shape.height, shape.width, request.block, allShifts);
        return BlackMask(image, shape, &covered);
    }
    CVexelEngine engine;
    LendKeptPlanes(engine, BytesOf(shape), allShifts ? 2 : 1);  // the union's too
    ViewImage shown;
    {
        py::gil_scoped_release unlocked;
        shown = engine.BuildView(plane.data(), shape.width, shape.height, request);
    }
    ThrowIfFailed(shown.status);
    return ResultArray(engine, engine.TakeViewImage(shown), shape);
}

// Runs the new vexel of the picked rows of attrs, of that shape, in engine; attrs must outlive
// the engine's use of it.
ViewImage RunNewVexel(CVexelEngine& engine, const ByteArray& attrs, const ImageShape& shape,
                      const py::handle& rows, const py::handle& bins, const py::handle& snap,
                      const py::handle& kmeans, bool entropy) {
    NewVexelRequest request;
    // The pointers into attrs go into the request here and are read during BuildView, without a
    // further reference to the array.
    request.selection = RowsArg(rows, attrs.data(), shape.Pixels());
    request.bins = BinsArg(bins);
    request.mode = SnapArg(snap);
    request.kmeans = FlagArg(kmeans, "kmeans");
    request.entropy = entropy;
    // The entropy image's plane too.
    LendKeptPlanes(engine, BytesOf(shape), entropy ? 2 : 1);
    ViewImage shown;
    {
        py::gil_scoped_release unlocked;
        // No image is passed, since the new vexel reads its pixels through the planes of the
        // selection; the width and height still give the size of the result.
        shown = engine.BuildView(nullptr, shape.width, shape.height, request);
    }
    // A failure throws before any warning is raised. Empty bins are no failure, so the image
    // stands and the warnings follow, with the lock held again.
    ThrowIfFailed(shown.status);
    WarnEmptyClusters(shown.status);
    // The image itself is still in the engine; the caller takes it with TakeViewImage or leaves it
    // there and reads the measures.
    return shown;
}

py::object NewVexel(const py::handle& attrsArg, const py::handle& rows, const py::handle& bins,
                    const py::handle& snap, const py::handle& kmeans, const py::handle& entropyArg,
                    const py::handle& maskArg) {
    const ByteArray attrs = ByteArrayArg(attrsArg, "attrs");
    const bool entropy = FlagArg(entropyArg, "entropy");
    const bool mask = FlagArg(maskArg, "mask");
    // Refused before the shape is read or anything is computed: a mask of black pixels would mean
    // nothing on the entropy's grey levels.
    if (mask && entropy) {
        throw py::value_error(
            "mask needs entropy=False: the entropy image is grey, not black "
            "and white");
    }
    const ImageShape shape = AttributesShape(attrs, "attrs");
    CVexelEngine engine;
    const ViewImage shown = RunNewVexel(engine, attrs, shape, rows, bins, snap, kmeans, entropy);
    // Also made when only a mask is wanted: BlackMask reads it, and its plane is kept for the next
    // call once the array is freed at the end of this function.
    const py::array_t<uint8_t> image = ResultArray(engine, engine.TakeViewImage(shown), shape);
    // Both sides are wrapped as py::object because the conditional needs one common type.
    return mask ? py::object(BlackMask(image, shape, nullptr)) : py::object(image);
}

py::array_t<bool> Covered(const py::handle& shapeArg, const py::handle& block,
                          const py::handle& shift, const py::handle& allShiftsArg) {
    // Accepts a tuple or a list and nothing else, so an image passed in place of its shape gets a
    // TypeError that names it, such as "ndarray of shape (5, 6)".
    if (!py::isinstance<py::tuple>(shapeArg) && !py::isinstance<py::list>(shapeArg)) {
        throw py::type_error("shape must be a tuple (H, W) or (H, W, 3), got " + Shown(shapeArg));
    }
    const auto dims = py::reinterpret_borrow<py::sequence>(shapeArg);
    if (py::len(dims) != 2 && py::len(dims) != 3) {
        throw py::type_error("shape must be a tuple (H, W) or (H, W, 3), got " + Shown(shapeArg));
    }
    const int64_t height = IntArg(dims[0], "shape"), width = IntArg(dims[1], "shape");
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    // The product is tested by division, so it cannot overflow: for 65536 x 65536, kMax / width is
    // 32767, which is less than the height, and the shape is refused. The width != 0 test guards
    // that division, and empty shapes pass.
    if (height < 0 || width < 0 || height > kMax || width > kMax ||
        (width != 0 && height > kMax / width)) {
        throw py::value_error("shape must be sizes of 0 to 2^31 - 1 pixels, got " +
                              Shown(shapeArg));
    }
    // One channel, whatever the shape given: the mask has one value per pixel, so an RGB shape
    // gives an (H, W) mask too.
    const ImageShape shape{int32_t(height), int32_t(width), 1};
    const BlockParams grid = BlockArg(block, shift);
    const bool allShifts = FlagArg(allShiftsArg, "all_shifts");
    py::array_t<bool> mask = FalseMask(shape);
    bool* out = mask.mutable_data();
    // Released to the end of the function; the mask's pointer was taken before, and only raw
    // memory is written from here on.
    py::gil_scoped_release unlocked;
    MarkCovered(out, shape.height, shape.width, grid, allShifts);
    return mask;
}

// The result is plain C++: pybind11's STL conversions make it a list of (low, high) tuples, with
// None where the optional is empty.
std::vector<std::optional<std::pair<int32_t, int32_t>>> KMeansBins(const py::handle& planeArg,
                                                                   const py::handle& binsArg) {
    const ByteArray plane = ByteArrayArg(planeArg, "plane");
    const ImageShape shape = PlaneShape(plane, "plane");
    const int32_t bins = BinsArg(binsArg);
    // Two arrays of bins entries each, filled by ComputeKMeansBins: entry j of both belongs to bin
    // j. BinsArg has checked the count before it sizes them.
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
        // An empty bin keeps its place as None, so index j in the list is still bin j of the
        // K-means result and the list has bins entries.
        result.push_back(IsEmptyBin(low, high) ? std::nullopt
                                               : std::optional(std::pair{low, high}));
    }
    return result;
}

// The measures' request for plane (which must outlive it) on the grid of block and shift.
ApproximationMeasureRequest MeasureRequestOf(const ByteArray& plane, const py::handle& block,
                                             const py::handle& shift, const py::handle& allShifts,
                                             uint8_t threshold) {
    const ImageShape shape = PlaneShape(plane, "plane");
    // The members are evaluated from left to right, so a wrong block or shift is reported before a
    // wrong all_shifts. The order has to match the request's fields.
    return {plane.data(),           shape.width, shape.height,
            BlockArg(block, shift), threshold,   FlagArg(allShifts, "all_shifts")};
}

py::dict Stats(const py::handle& planeArg, const py::handle& threshold, const py::handle& block,
               const py::handle& shift, const py::handle& allShifts) {
    const ByteArray plane = ByteArrayArg(planeArg, "plane");
    // The threshold is converted before MeasureRequestOf runs, so a wrong threshold is reported
    // ahead of a wrong plane shape or block.
    const ApproximationMeasureRequest request =
        MeasureRequestOf(plane, block, shift, allShifts, uint8_t(ThresholdArg(threshold)));
    ApproximationMeasures measures;
    MeasureStatus status;
    {
        py::gil_scoped_release unlocked;
        status = MeasureApproximation(request, measures);
    }
    // The measures have a status type of their own, which ThrowIfFailed does not take, so low
    // memory is turned into Python's MemoryError by hand.
    if (status == MeasureStatus::LowMemory) {
        throw OutOfMemory(kLowMemoryText);
    }
    py::dict result;
    for (const NamedMeasure& m : NamedMeasures(measures)) {
        // Counts become Python int and ratios float. The dict keeps the order of insertion, so its
        // keys follow NamedMeasures.
        result[m.name] = m.ratio ? py::object(py::float_(m.value)) : py::object(py::int_(m.count));
    }
    return result;
}

// The approximation measures of plane and, when rows are picked, the new vexel's inside and
// outside pixels (before any entropy), the keys in the order imbrica-cli stats prints them.
py::dict Measures(const py::handle& planeArg, const py::handle& threshold, const py::handle& block,
                  const py::handle& shift, const py::handle& allShifts, const py::handle& attrsArg,
                  const py::handle& rows, const py::handle& bins, const py::handle& snap,
                  const py::handle& kmeans) {
    py::dict result = Stats(planeArg, threshold, block, shift, allShifts);
    // Without picked rows the measures of the plane are the whole answer: attrs, bins, snap and
    // kmeans are not even checked.
    if (rows.is_none() || py::len(rows) == 0) {
        return result;
    }
    // Tested here so that the message says why attrs is needed, instead of refusing None as an
    // array.
    if (attrsArg.is_none()) {
        throw py::type_error("rows need attrs, the (9, H, W) attribute images");
    }
    const ByteArray attrs = ByteArrayArg(attrsArg, "attrs");
    const ImageShape shape = AttributesShape(attrs, "attrs");
    CVexelEngine engine;
    // Run for its counts: the returned view is dropped and the image stays in the engine. Entropy
    // is off, so the two counts are those of the black and white image.
    RunNewVexel(engine, attrs, shape, rows, bins, snap, kmeans, false);
    // A reference into the engine, so it has to be read before the engine goes out of scope.
    const NewVexelMeasures& counts = engine.GetNewVexelMeasures();
    result[kNewVexelMeasureNames[0]] = counts.inside;
    result[kNewVexelMeasureNames[1]] = counts.outside;
    // ResultArray does this for the image functions; no image is taken here, so the planes are
    // given back explicitly, after the counts have been copied into the dict.
    KeepEnginePlanes(engine, BytesOf(shape));
    return result;
}

// The measures of every threshold 0 .. 255: a dict of 256-long arrays, the keys in the order of
// imbrica-cli sweep's columns.
py::dict Sweep(const py::handle& planeArg, const py::handle& block, const py::handle& shift,
               const py::handle& allShifts) {
    const ByteArray plane = ByteArrayArg(planeArg, "plane");
    // The threshold 0 merely fills the request's field: the sweep gives a whole array of measures,
    // with the threshold as its index.
    const ApproximationMeasureRequest request = MeasureRequestOf(plane, block, shift, allShifts, 0);
    MeasureSweep sweep;
    MeasureStatus status;
    {
        py::gil_scoped_release unlocked;
        status = SweepMeasures(request, sweep);
    }
    if (status == MeasureStatus::LowMemory) {
        throw OutOfMemory(kLowMemoryText);
    }
    // Six separate arrays, written out one by one: copying a py::array_t copies a reference, so
    // filling the columns from one array would make all six share the same numbers.
    py::array_t<int64_t> columns[6] = {py::array_t<int64_t>(256), py::array_t<int64_t>(256),
                                       py::array_t<int64_t>(256), py::array_t<int64_t>(256),
                                       py::array_t<int64_t>(256), py::array_t<int64_t>(256)};
    py::array_t<double> accuracy(256), roughness(256);
    for (size_t t = 0; t < sweep.size(); ++t) {
        const ApproximationMeasures& m = sweep[t];
        // The order has to be that of the first six names in kSweepColumns, since the values and
        // the names meet by index alone.
        const int64_t values[6] = {int64_t(t), m.pixels, m.dark, m.lower, m.upper, m.Boundary()};
        for (int c = 0; c < 6; ++c) {
            columns[c].mutable_data()[t] = values[c];
        }
        // The two ratios are kept apart from the integer columns because they are doubles; they
        // take the names at 6 and 7 below.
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

// "\"average\", \"min\", \"max\" or \"median\"", as a docstring lists the choices.
template <typename T>
std::string QuotedChoices(const ChoiceParameter<T>& parameter) {
    std::string list;
    for (size_t i = 0; i < parameter.choices.size(); ++i) {
        // The first choice gets no separator, the last gets " or " and those between a comma.
        // Testing for the first before the last matters with a single choice, which is both and
        // must not begin with " or ".
        list += std::string(i == 0                              ? ""
                            : i + 1 == parameter.choices.size() ? " or "
                                                                : ", ") +
                "\"" + parameter.choices[i].name + "\"";
    }
    return list;
}

py::array_t<int64_t> HistogramOf(const py::handle& planeArg) {
    const ByteArray plane = ByteArrayArg(planeArg, "plane");
    const ImageShape shape = ImageOrPlaneShape(plane, "plane");
    // The shape reader admits RGB as well, so an image with three channels is turned away here,
    // with the shape a plane should have.
    if (shape.channels != 1) {
        throw py::type_error("plane must have shape (H, W)");
    }
    py::array_t<int64_t> counts(256);
    Histogram histogram;
    {
        py::gil_scoped_release unlocked;
        histogram = ComputeHistogram(plane.data(), size_t(shape.Pixels()));
    }
    // Copied after the lock is back; each count is converted to int64 as it is assigned, whatever
    // integer type the histogram uses.
    std::copy(histogram.begin(), histogram.end(), counts.mutable_data());
    return counts;
}

}  // namespace

// Binds the functions above to their Python names, keywords, defaults and docstrings. Defaults and
// ranges come mostly from the parameter declarations, so a changed limit shows in the help text
// without an edit here; the worked examples in the docstrings are fixed text and have to be kept
// in step by hand.
void RegisterVexelFunctions(py::module_& m) {
    using namespace pybind11::literals;
    const auto pair = [](int a, int b) { return py::make_tuple(a, b); };
    // The defaults and ranges the declaration gives, in every signature and docstring.
    const py::tuple block = pair(kBlockHeight.defaultValue, kBlockWidth.defaultValue);
    const py::tuple shift = pair(kShiftY.defaultValue, kShiftX.defaultValue);
    // The height's range stands for both sizes in mosaic's docstring ("each"), so it is right for
    // the width as long as the two limits are equal; the same goes for the shift's low end.
    const std::string blockRange = RangeText(kBlockHeight.limit);
    const std::string shiftLow = std::to_string(kShiftY.limit.low);
    // pybind11 keeps a copy of each docstring.
    m.def("mosaic", &Mosaic, "image"_a, "block"_a = block, "shift"_a = shift,
          "aggregate"_a = kAggregate.DefaultName(),
          (R"(The block mosaic of an attribute plane (H, W) or an RGB image (H, W, 3).

block=(height, width), each )" +
           blockRange + "; shift=(y, x), each " + shiftLow +
           R"( to its block size - 1: the first
blocks start at row y and column x. aggregate: )" +
           QuotedChoices(kAggregate) + R"(. Returns an
array of the image's shape: each block filled with the aggregate of its pixels (per channel),
the strips no block covers holding the image itself.

The grid never covers the last row and column: a block that would end on either is not laid
(see covered()), so a 3 x 3 plane has one 2 x 2 block. The average and the median round
down: the average of 1, 2, 2, 2 is 1, the median of 10, 200, 31, 40 is 35 (35.5).

>>> plane = np.array([[1, 2, 9], [2, 2, 9], [9, 9, 9]], np.uint8)
>>> imbrica.mosaic(plane)
array([[1, 1, 9],
       [1, 1, 9],
       [9, 9, 9]], dtype=uint8)
>>> plane[:2, :2] = [[10, 200], [31, 40]]
>>> int(imbrica.mosaic(plane, aggregate="median")[0, 0])
35
)")
              .c_str());
    // In the last example the shifts together cover rows 0 to 3 and columns 0 to 4, 20 pixels. The
    // image shows 8 white ones, all inside that area, which leaves the 12 black pixels that both
    // the mask and the measures count.
    m.def(
        "approximation", &ApproximationOf, "plane"_a, "kind"_a = kApproximationKind.DefaultName(),
        "threshold"_a = kThreshold.defaultValue, "block"_a = block, "shift"_a = shift,
        "all_shifts"_a = false, "mask"_a = false,
        (R"(A threshold approximation of an attribute plane (H, W) on the block grid.

A pixel below threshold ()" +
         RangeText(kThreshold.limit) + R"() is dark. kind: "upper" (a block is black when any of its
pixels is dark), "lower" (black when all are) or "border" (black when some row of the block
holds a dark pixel and one that is not). block and shift as for mosaic. all_shifts=True gives
the union over every shift the block size allows (shift is not used): a pixel is white when
some shift leaves it white inside a block, and black elsewhere. Returns (H, W) uint8 of 0
and 255; without all_shifts the strips outside the blocks hold the plane itself.

mask=True returns an (H, W) bool array instead, True where a block inside the grid is black:
the pixels outside every block are False, whatever the image holds there, so that the sums
of the masks are the counts of measures().

"border" is a rule of each row of a block, not upper minus lower: a block whose rows are each
all dark or all light is not a border block, while the boundary measure (upper - lower)
counts it. "all_shifts" unites the white pixels, so that lower and upper become their
intersections over the shifts, and the pixels outside every block (the last row and column
among them) are black.

>>> plane = np.array([[30, 40, 0], [150, 160, 0], [0, 0, 0]], np.uint8)
>>> [int(imbrica.approximation(plane, kind, 100, mask=True).sum())
...  for kind in ("upper", "lower", "border")]
[4, 0, 0]
>>> imbrica.measures(plane, 100)["boundary"]
4
>>> plane = np.array([[10, 200, 30, 40, 50, 60], [31, 40, 90, 100, 110, 120],
...                   [1, 2, 130, 140, 150, 160], [2, 2, 170, 180, 190, 200],
...                   [7, 8, 9, 11, 12, 13]], np.uint8)
>>> upper = imbrica.approximation(plane, "upper", 100, all_shifts=True)
>>> (upper // 255).astype(int)
array([[0, 0, 0, 0, 0, 0],
       [0, 0, 0, 1, 1, 0],
       [0, 0, 1, 1, 1, 0],
       [0, 0, 1, 1, 1, 0],
       [0, 0, 0, 0, 0, 0]])
>>> mask = imbrica.approximation(plane, "upper", 100, all_shifts=True, mask=True)
>>> int(mask.sum()), imbrica.measures(plane, 100, all_shifts=True)["upper"]
(12, 12)
)")
            .c_str());
    // The docstring is put together from the limits of the row, centre, width and bins. The
    // default of rows is one dict shared by all calls, which is only read.
    m.def("new_vexel", &NewVexel, "attrs"_a, "rows"_a = py::dict(), "bins"_a = kBins.defaultValue,
          "snap"_a = kSnap.DefaultName(), "kmeans"_a = false, "entropy"_a = false, "mask"_a = false,
          (R"(The new vexel: the decision image of the picked attribute rows.

attrs: (9, H, W) uint8 as attributes() gives. rows: {k: (centre, width)}, k the slot )" +
           RangeText(kAttributeRow.limit) + ",\ncentre " + RangeText(kRowCentre.limit) +
           ", width " + RangeText(kRowWidth.limit) + ". bins: " + RangeText(kBins.limit) +
           R"(, the fixed bin width or the number of K-means
bins (kmeans=True). snap: "decision" keeps the ranges, "upper" widens them to whole bins,
"lower" narrows them. entropy=True gives the 3 x 3 local entropy image instead. Returns
(H, W) uint8: 0 where every picked value lies in its range, 255 elsewhere (or the entropy's
grey levels). An empty K-means bin gives a RuntimeWarning, as the window shows a message.
mask=True returns an (H, W) bool array instead, True where the image is black (every picked
value in its range); ValueError with entropy=True. Its sum is measures()' inside.

A range's width is a half-width, and odd widths are lopsided: centre c and an even width w
hold c - w + 1 .. c + w - 1, an odd width c - w .. c + w - 1, width 0 nothing. Centre 100 with
width 1 holds 99 and 100; width 2, 99 to 101; width 3, 97 to 102.

>>> attrs = np.zeros((9, 1, 7), np.uint8)
>>> attrs[2] = np.arange(97, 104)
>>> imbrica.new_vexel(attrs, {3: (100, 1)}, mask=True).astype(int)
array([[0, 0, 1, 1, 0, 0, 0]])
>>> imbrica.new_vexel(attrs, {3: (100, 3)}, mask=True).astype(int)
array([[1, 1, 1, 1, 1, 1, 0]])
>>> int(imbrica.new_vexel(attrs, {3: (100, 3)}, mask=True).sum())
6
>>> imbrica.measures(attrs[2], attrs=attrs, rows={3: (100, 3)})["inside"]
6
)")
              .c_str());
    // Where 3996 x 2996 comes from: 4000 columns hold 1000 blocks of 4, but the last would end on
    // the last column and is not laid, so 999 x 4 = 3996 remain; likewise 749 x 4 = 2996 rows.
    m.def("covered", &Covered, "shape"_a, "block"_a = block, "shift"_a = shift,
          "all_shifts"_a = false,
          R"(The pixels inside the blocks of the block grid: an (H, W) bool mask for shape
(H, W) or (H, W, 3), True inside a block.

block and shift as for mosaic; all_shifts=True: inside a block of some shift the block size
allows. The grid never covers the last row and column (4000 x 3000 with 4 x 4 blocks covers
3996 x 2996). Every count of measures() is one of the pixels this mask marks.

>>> imbrica.covered((4, 4), block=(2, 2)).astype(int)
array([[1, 1, 0, 0],
       [1, 1, 0, 0],
       [0, 0, 0, 0],
       [0, 0, 0, 0]])
>>> grid = imbrica.covered((3000, 4000), block=(4, 4))
>>> int(grid.any(axis=1).sum()), int(grid.any(axis=0).sum())
(2996, 3996)
>>> plane = np.arange(30, dtype=np.uint8).reshape(5, 6)
>>> int((imbrica.covered(plane.shape) & (plane < 10)).sum()), imbrica.measures(plane, 10)["dark"]
(8, 8)
)");
    // The default of 8 is written here and is independent of kBins.defaultValue, which new_vexel
    // and measures use: changing one leaves the other as it is.
    m.def("kmeans_bins", &KMeansBins, "plane"_a, "bins"_a = 8,
          (R"(The K-means bins of an attribute plane (H, W), as the new vexel snaps to them.

Returns bins ()" +
           RangeText(kBins.limit) +
           R"() entries, each the (low, high) values of one bin, both included, or
None for a bin that ended empty. The entries come in the order K-means leaves its bins,
which is not sorted by value: snapping takes the first bin, in this order, that holds a
bound. A flat plane (one value v) gives (v, v) for every bin; a plane of fewer pixels than
bins leaves some bins empty (None), each with a RuntimeWarning in new_vexel().

>>> imbrica.kmeans_bins(np.array([[0, 1, 4, 9]], np.uint8), bins=3)
[(0, 1), (9, 9), (4, 4)]
>>> imbrica.kmeans_bins(np.full((4, 5), 100, np.uint8), bins=3)
[(100, 100), (100, 100), (100, 100)]
)")
              .c_str());
    // The numbers of the example: the four blocks cover rows and columns 0 to 3, and a value is
    // dark when its index is 12 or less. Both upper blocks are all dark, which gives lower = 8;
    // the block with indices 12, 13, 18, 19 has one dark pixel, which raises upper to 12 and dark
    // to 8 + 1 = 9; the fourth has none.
    m.def("measures", &Measures, "plane"_a, "threshold"_a = kThreshold.defaultValue,
          "block"_a = block, "shift"_a = shift, "all_shifts"_a = false, "attrs"_a = py::none(),
          "rows"_a = py::none(), "bins"_a = kBins.defaultValue, "snap"_a = kSnap.DefaultName(),
          "kmeans"_a = false,
          R"(The rough-set measures, as imbrica-cli stats prints them (stats is another name
for this function).

A dict of pixels (inside a visited block; with all_shifts inside a visited block of some
shift), dark (visited and below threshold), lower and upper (visited pixels black in those
views), boundary (upper - lower), accuracy (lower / upper, 1 when both are 0) and roughness
(1 - accuracy) of plane (H, W) on the block grid. The grid never covers the last row and
column; with all_shifts, lower and upper are the intersections of the black pixels over the
shifts (see approximation()). In terms of the masks:

>>> plane = np.arange(30, dtype=np.uint8).reshape(5, 6) * 8
>>> grid = imbrica.covered(plane.shape, block=(2, 2))
>>> upper = imbrica.approximation(plane, "upper", 100, mask=True)
>>> lower = imbrica.approximation(plane, "lower", 100, mask=True)
>>> m = imbrica.measures(plane, 100)
>>> m["pixels"], m["dark"], m["upper"], m["lower"], m["boundary"]
(16, 9, 12, 8, 4)
>>> [int(n.sum()) for n in (grid, grid & (plane < 100), upper, lower, upper & ~lower)]
[16, 9, 12, 8, 4]

With rows (and attrs, the (9, H, W) attribute images), also inside and outside: the black
and white pixels of the new vexel image of those rows with the given bins, snap and kmeans,
as new_vexel() takes them, before any entropy. They are the 1 and 0 decisions of
table(attrs, rows, decision="new-vexel", bins=..., snap=..., kmeans=...); they equal the
default table's decisions only with snap="decision", since that table never snaps its
ranges to bins.)");
    // Both names refer to the same function object, so they share defaults and docstring. This has
    // to follow the definition of measures, which it looks up in the module.
    m.attr("stats") = m.attr("measures");
    // Takes no threshold, unlike measures(): the index into the arrays is the threshold, so
    // curve["upper"][100] is the upper count at threshold 100.
    m.def("sweep", &Sweep, "plane"_a, "block"_a = block, "shift"_a = shift, "all_shifts"_a = false,
          R"(The measures of measures() at every threshold 0 to 255 at once, as imbrica-cli sweep
prints them: a dict of 256-long numpy arrays threshold, pixels, dark, lower, upper, boundary
(int64) and accuracy, roughness (float64), entry t what measures(plane, t, block, shift,
all_shifts) gives. One pass over the plane, whatever the number of thresholds.

The rules of measures() hold at every threshold: the grid never covers the last row and
column, boundary is upper - lower (not the border view's blocks), and with all_shifts lower
and upper are the intersections of the black pixels over the shifts.

>>> plane = np.arange(30, dtype=np.uint8).reshape(5, 6) * 8
>>> curve = imbrica.sweep(plane)
>>> [int(curve[name][100]) for name in ("pixels", "dark", "upper", "lower", "boundary")]
[16, 9, 12, 8, 4]
>>> [int(imbrica.sweep(plane, all_shifts=True)[name][100]) for name in ("pixels", "upper")]
[20, 12]

Example:
    >>> import pandas
    >>> plane = np.arange(256, dtype=np.uint8).reshape(16, 16)
    >>> curve = pandas.DataFrame(imbrica.sweep(plane, block=(8, 8), all_shifts=True))
    >>> best = curve[(curve.dark > 0) & (curve.dark < curve.pixels)].accuracy.idxmax()
)");
    m.def("histogram", &HistogramOf, "plane"_a,
          R"(The 256-bin histogram of a plane (H, W): an int64 array, entry v the number of
pixels of value v.)");
}

}  // namespace imbrica::python
