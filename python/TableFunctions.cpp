// SPDX-License-Identifier: GPL-3.0-or-later
#include <pybind11/numpy.h>

#include <string>

#include "frame/Progress.h"
#include "python/ArrayArgs.h"
#include "python/Functions.h"
#include "python/LoadedFiles.h"
#include "python/ModuleServices.h"
#include "python/Parameters.h"
#include "table/DecisionTableWriter.h"
#include "table/TableFormat.h"

namespace imbrica::python {

namespace {

py::array_t<uint8_t> Table(const py::handle& attrsArg, const py::handle& rows) {
    const ByteArray attrs = ByteArrayArg(attrsArg, "attrs");
    const ImageShape shape = AttributesShape(attrs, "attrs");
    const AttributeSelection selection = RowsArg(rows, attrs.data(), shape.Pixels());
    const CDecisionTableWriter writer(selection, shape.Pixels());
    py::array_t<uint8_t> table(
        {py::ssize_t(shape.Pixels()), py::ssize_t(writer.AttributeCount() + 1)});
    uint8_t* out = table.mutable_data();
    {
        py::gil_scoped_release unlocked;
        writer.FillValues(0, writer.PixelCount(), out);
    }
    return table;
}

void WriteTable(const std::string& path, const py::handle& attrsArg, const py::handle& rows) {
    PathArg(path, "path");
    const ByteArray attrs = ByteArrayArg(attrsArg, "attrs");
    const ImageShape shape = AttributesShape(attrs, "attrs");
    const AttributeSelection selection = RowsArg(rows, attrs.data(), shape.Pixels());
    RefuseLoadedFile(path);
    Status status;
    {
        py::gil_scoped_release unlocked;
        SilentProgress progress;
        status = WriteDecisionTableFile(path, selection, shape.Pixels(), progress,
                                        TableWriteOptions{.format = TableFormatOfName(path)});
    }
    ThrowIfFailed(status, path);
}

}  // namespace

void RegisterTableFunctions(py::module_& m) {
    using namespace pybind11::literals;
    m.def("table", &Table, "attrs"_a, "rows"_a = py::dict(),
          R"(The decision table of the picked rows as an array.

attrs: (9, H, W) uint8 as attributes() gives; rows: {k: (centre, width)} as for new_vexel.
Returns (H * W, K + 1) uint8, one row per pixel in frame order: the values of the K picked
slots in slot order, then the decision, 1 where every value lies in its row's range, else 0.
The ranges are used as given (never snapped to bins).)");
    m.def("write_table", &WriteTable, "path"_a, "attrs"_a, "rows"_a = py::dict(),
          R"(Writes the decision table of the picked rows to path, as imbrica-cli table does.

The extension chooses the format: .csv (a header of the slots' names and "decision", CR LF
lines), .arff (Weka's attribute-relation format), anything else the text table ("K+1 N",
then one line per pixel, CR LF). The file is replaced only once it is complete. Raises
shutil.SameFileError (an OSError) when path is a file that load() has read, and OSError with
the system's message when it cannot be written.)");
}

}  // namespace imbrica::python
