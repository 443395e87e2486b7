// SPDX-License-Identifier: GPL-3.0-or-later
#include <pybind11/numpy.h>

#include <optional>
#include <string>

#include "colour/AttributeSlots.h"
#include "frame/Progress.h"
#include "python/ArrayArgs.h"
#include "python/Functions.h"
#include "python/LoadedFiles.h"
#include "python/ModuleServices.h"
#include "python/Parameters.h"
#include "table/DecisionTableWriter.h"
#include "table/TableFormat.h"
#include "vexel/ParameterChoices.h"
#include "vexel/VexelEngine.h"

namespace imbrica::python {

namespace {

// The picked rows of attrs with the ranges that decide the table: as centre and width give
// them (decision "ranges"), or snapped as the new vexel of bins, snap and kmeans snaps them
// (decision "new-vexel"), so that a decision of 1 is a black pixel of that image.
AttributeSelection DecisionSelection(const ByteArray& attrs, const ImageShape& shape,
                                     const py::handle& rows, const py::handle& decisionArg,
                                     const py::handle& bins, const py::handle& snap,
                                     const py::handle& kmeans) {
    // Starts from the unsnapped ranges, which are already the answer for "ranges". The selection
    // points into attrs, so attrs has to outlive it.
    AttributeSelection selection = RowsArg(rows, attrs.data(), shape.Pixels());
    const std::string decision = TextArg(decisionArg, kDecisionSource.name);
    const std::optional<DecisionSource> source = kDecisionSource.ValueOf(decision);
    if (!source) {
        throw py::value_error(kDecisionSource.NotAChoiceText(decision));
    }
    if (*source == DecisionSource::Ranges) {
        for (const auto& [given, name] :
             {std::pair{bins, "bins"}, {snap, "snap"}, {kmeans, "kmeans"}}) {
            // None alone counts as not given, so even kmeans=False is refused here rather than
            // silently ignored.
            if (!given.is_none()) {
                throw py::value_error(std::string(name) + " needs decision=\"new-vexel\"");
            }
        }
        return selection;
    }
    NewVexelRequest request;
    // The request takes its own copy, because SnapRanges gets selection as the place for the
    // snapped ranges.
    request.selection = selection;
    // None stands for the core's default here; it cannot be the default in the signature, or a
    // value given beside "ranges" would go unnoticed.
    request.bins = bins.is_none() ? kBins.defaultValue : BinsArg(bins);
    request.mode = snap.is_none() ? kSnap.DefaultValue() : SnapArg(snap);
    request.kmeans = FlagArg(kmeans, "kmeans");
    CVexelEngine engine;
    Status status;
    {
        // Other Python threads may run while the ranges are snapped, so no Python object is
        // touched until the block ends.
        py::gil_scoped_release unlocked;
        status = engine.SnapRanges(request, size_t(shape.Pixels()), selection);
    }
    // Real failures throw first. Empty K-means bins pass this call and become warnings in the next
    // one, which needs the interpreter lock held again.
    ThrowIfFailed(status);
    WarnEmptyClusters(status);
    return selection;
}

// Checks the arguments, settles the ranges, weighs the table and only then makes and fills it.
// attrs stays in scope to the end, since the writer reads the planes through the selection.
py::array_t<uint8_t> Table(const py::handle& attrsArg, const py::handle& rows,
                           const py::handle& decision, const py::handle& bins,
                           const py::handle& snap, const py::handle& kmeans) {
    const ByteArray attrs = ByteArrayArg(attrsArg, "attrs");
    const ImageShape shape = AttributesShape(attrs, "attrs");
    const AttributeSelection selection =
        DecisionSelection(attrs, shape, rows, decision, bins, snap, kmeans);
    const CDecisionTableWriter writer(selection, shape.Pixels());
    // One byte for each picked value and one for the decision, multiplied in 64 bits: 4 pixels
    // with one picked row need 4 x 2 = 8 bytes. Weighing comes before the array is made, so a
    // table too large raises OutOfMemory.
    RefuseUnlessMemoryFits(uint64_t(shape.Pixels()) * uint64_t(writer.AttributeCount() + 1),
                           "The table needs");
    py::array_t<uint8_t> table(
        {py::ssize_t(shape.Pixels()), py::ssize_t(writer.AttributeCount() + 1)});
    // The pointer is taken while the lock is held; the filling below then works on plain memory.
    uint8_t* out = table.mutable_data();
    {
        py::gil_scoped_release unlocked;
        writer.FillValues(0, writer.PixelCount(), out);
    }
    return table;
}

// The table as a pandas DataFrame: the picked slots' names (as the CSV header has them) and
// "decision", after x and y when asked.
py::object TableFrame(const py::handle& attrsArg, const py::handle& rows, const py::handle& xyArg,
                      const py::handle& decision, const py::handle& bins, const py::handle& snap,
                      const py::handle& kmeans) {
    const bool xy = FlagArg(xyArg, "xy");
    // Imported before the table is computed, so a missing pandas is reported before the long work.
    // Importing at the call also lets the module load without pandas.
    const py::module_ pandas = py::module_::import("pandas");
    const py::array_t<uint8_t> table = Table(attrsArg, rows, decision, bins, snap, kmeans);
    const ByteArray attrs = ByteArrayArg(attrsArg, "attrs");
    const ImageShape shape = AttributesShape(attrs, "attrs");
    // Read again only to learn which slots are picked. Going through RowsArg instead of
    // DecisionSelection avoids a second snapping and a second set of warnings.
    const AttributeSelection selection = RowsArg(rows, attrs.data(), shape.Pixels());
    py::dict columns;
    if (xy) {
        // Two int32 columns, 8 bytes a pixel: 12,000,000 pixels need 96,000,000 bytes beside the
        // table already made.
        RefuseUnlessMemoryFits(2 * sizeof(int32_t) * uint64_t(shape.Pixels()), "The table needs");
        py::array_t<int32_t> x(shape.Pixels()), y(shape.Pixels());
        int32_t* px = x.mutable_data();
        int32_t* py_ = y.mutable_data();
        for (int64_t i = 0; i < shape.Pixels(); ++i) {
            // Frame order runs along the rows: at width 4, pixel 6 is x = 2, y = 1. With no pixels
            // the loop does not run, so a width of 0 is never divided by.
            px[i] = int32_t(i % shape.width);
            py_[i] = int32_t(i / shape.width);
        }
        columns["x"] = x;
        columns["y"] = y;
    }
    // The slice ":", so that table[:, column] below selects one whole column.
    const py::object all = py::slice(py::none(), py::none(), py::none());
    int column = 0;
    for (int k = 0; k < kAttributeSlotCount; ++k) {
        if (selection.pixels[k] != nullptr) {
            // column moves on for picked slots only, in the slot order of the table: rows 3 and 7
            // take columns 0 and 1.
            columns[kAttributeSlotInfo[size_t(k)].cliName] = table[py::make_tuple(all, column++)];
        }
    }
    // column now equals the number of picked slots, which is the index of the last column, the
    // decision.
    columns["decision"] = table[py::make_tuple(all, column)];
    return pandas.attr("DataFrame")(columns);
}

void WriteTable(const py::handle& pathArg, const py::handle& attrsArg, const py::handle& rows,
                const py::handle& decision, const py::handle& bins, const py::handle& snap,
                const py::handle& kmeans) {
    const std::string path = PathArg(pathArg, "path");
    const ByteArray attrs = ByteArrayArg(attrsArg, "attrs");
    const ImageShape shape = AttributesShape(attrs, "attrs");
    const AttributeSelection selection =
        DecisionSelection(attrs, shape, rows, decision, bins, snap, kmeans);
    // Comes before the writer is started, so a file that load() has read is refused while it is
    // still untouched.
    RefuseLoadedFile(path);
    Status status;
    {
        py::gil_scoped_release unlocked;
        SilentProgress progress;
        // The format follows from the path's extension. The lock is free while the file is
        // written, and the path is a C++ string, so no Python object is needed.
        status = WriteDecisionTableFile(path, selection, shape.Pixels(), progress,
                                        TableWriteOptions{.format = TableFormatOfName(path)});
    }
    ThrowIfFailed(status, path);
}

// Shared by the three docstrings below. It opens with a line break so that it starts on a line of
// its own wherever it is appended.
constexpr const char* kDecisionText = R"(
decision: "ranges" (the default) decides 1 where every picked value lies in its row's range as
centre and width give it, never snapped to bins; "new-vexel" decides 1 where the new vexel
image of the same rows with bins, snap and kmeans (as new_vexel() takes them) is black, so
that the bins a decision was designed with are exported. bins, snap and kmeans are for
"new-vexel" only (ValueError otherwise).)";

}  // namespace

void RegisterTableFunctions(py::module_& m) {
    using namespace pybind11::literals;
    const std::string decision = kDecisionText;
    // The defaults are made once, at registration, and the same empty dict serves each call
    // without rows; RowsArg only reads it. None for bins, snap and kmeans lets DecisionSelection
    // tell a given value from an omitted one.
    m.def("table", &Table, "attrs"_a, "rows"_a = py::dict(),
          "decision"_a = kDecisionSource.DefaultName(), "bins"_a = py::none(),
          "snap"_a = py::none(), "kmeans"_a = py::none(),
          (R"(The decision table of the picked rows as an array.

attrs: (9, H, W) uint8 as attributes() gives; rows: {k: (centre, width)} as for new_vexel.
Returns (H * W, K + 1) uint8, one row per pixel in frame order: the values of the K picked
slots in slot order, then the decision, 1 or 0.

A range's width is a half-width and odd widths are lopsided: centre 100 with width 1 holds 99
and 100 (see new_vexel()).

>>> attrs = np.zeros((9, 1, 4), np.uint8)
>>> attrs[2] = [98, 99, 100, 101]
>>> imbrica.table(attrs, {3: (100, 1)})
array([[ 98,   0],
       [ 99,   1],
       [100,   1],
       [101,   0]], dtype=uint8)
)" + decision)
              .c_str());
    m.def("table_frame", &TableFrame, "attrs"_a, "rows"_a = py::dict(), "xy"_a = false,
          "decision"_a = kDecisionSource.DefaultName(), "bins"_a = py::none(),
          "snap"_a = py::none(), "kmeans"_a = py::none(),
          (R"(The decision table of the picked rows as a pandas DataFrame (pandas must be
installed: ImportError otherwise).

The columns are the picked slots' names as the CSV table names them (hsi-hue,
hsi-saturation, intensity, hsl-hue, hsl-saturation, lightness, hsv-hue, hsv-saturation,
value; uint8) and decision; xy=True puts each pixel's column x and row y (int32) first.
One row per pixel in frame order, the values of table().)" +
           decision)
              .c_str());
    m.def("write_table", &WriteTable, "path"_a, "attrs"_a, "rows"_a = py::dict(),
          "decision"_a = kDecisionSource.DefaultName(), "bins"_a = py::none(),
          "snap"_a = py::none(), "kmeans"_a = py::none(),
          (R"(Writes the decision table of the picked rows to path, as imbrica-cli table does.

path: str, bytes or os.PathLike. The extension chooses the format: .csv (a header of the
slots' names and "decision", CR LF lines), .arff (Weka's attribute-relation format), anything
else the text table ("K+1 N", then one line per pixel, CR LF). The file is replaced only once
it is complete. Raises shutil.SameFileError (an OSError) when path is a file that load() has
read, and OSError with the system's message when it cannot be written.)" +
           decision)
              .c_str());
}

}  // namespace imbrica::python
