// SPDX-License-Identifier: GPL-3.0-or-later
#include "python/Parameters.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <optional>
#include <utility>

#include "vexel/ParameterChoices.h"
#include "vexel/ParameterLimits.h"
#include "vexel/PickedRows.h"

namespace imbrica::python {

namespace {

// Turns the Python objects a caller passes into the checked numbers, texts, paths and selections
// the core takes, with TypeError for a wrong type and ValueError for a wrong value. The readers
// test the type and convert, then compare the result with the limit or the choices of the
// parameter; block, shift and the values of rows are pairs whose two members go through the
// integer reader. Error texts show the argument by its repr or its type name. Python objects are
// read here, so the caller holds the interpreter lock, and the planes given to RowsArg stay the
// caller's.
int64_t Checked(const std::string& what, ParameterLimit limit, int64_t value) {
    if (!limit.Holds(value)) {
        throw py::value_error(OutOfRangeText(what, limit, value));
    }
    return value;
}

std::string TypeName(const py::handle& value) {
    return py::str(py::type::of(value).attr("__name__"));
}

std::pair<int64_t, int64_t> PairArg(const py::handle& value, const std::string& name) {
    // A str or bytes of length 2 is a sequence as well, so both are refused by type: b"ab" would
    // otherwise be read as the pair 97, 98.
    if (!py::isinstance<py::sequence>(value) || py::isinstance<py::str>(value) ||
        py::isinstance<py::bytes>(value) || py::len(value) != 2) {
        throw py::type_error(name + " must be a pair of integers, got " + Shown(value));
    }
    const auto pair = py::reinterpret_borrow<py::sequence>(value);
    try {
        return {IntArg(pair[0], name.c_str()), IntArg(pair[1], name.c_str())};
    } catch (const py::type_error&) {
        // Replaces IntArg's message about one member with one that shows the whole pair; its
        // ValueError for an integer past 64 bits is not caught and passes through.
        throw py::type_error(name + " must be a pair of integers, got " + Shown(value));
    }
}

template <typename T>
T Choice(const ChoiceParameter<T>& parameter, const py::handle& value) {
    const std::string name = TextArg(value, parameter.name);
    if (const std::optional<T> chosen = parameter.ValueOf(name)) {
        return *chosen;
    }
    throw py::value_error(parameter.NotAChoiceText(name));
}

int32_t Checked(const Parameter& parameter, const py::handle& value) {
    return int32_t(Checked(parameter.name, parameter.limit, IntArg(value, parameter.name)));
}

}  // namespace

std::string Shown(const py::handle& value) {
    if (py::isinstance<py::array>(value)) {
        const auto array = py::reinterpret_borrow<py::array>(value);
        std::string shape;
        for (py::ssize_t d = 0; d < array.ndim(); ++d) {
            shape += (d ? ", " : "") + std::to_string(array.shape(d));
        }
        // Written as Python writes a tuple: (5,) for one dimension, (9, 4, 6) for three.
        return "ndarray of shape (" + shape + (array.ndim() == 1 ? ",)" : ")");
    }
    constexpr size_t kLongest = 60;
    if (PyObject* text = PyObject_Repr(value.ptr())) {
        const std::string repr = py::reinterpret_steal<py::str>(text);
        if (repr.size() <= kLongest) {
            return repr;
        }
    } else {
        // A repr that raised leaves its error set in the interpreter; it is cleared because the
        // type name stands in for it.
        PyErr_Clear();
    }
    return TypeName(value);
}

int64_t IntArg(const py::handle& value, const char* name) {
    // An array has __index__ too, when it holds one integer: refused all the same.
    if (py::isinstance<py::float_>(value) || py::isinstance<py::array>(value) ||
        !PyIndex_Check(value.ptr())) {
        throw py::type_error(std::string(name) + " must be an integer, got " + TypeName(value));
    }
    const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!index) {
        throw py::error_already_set();
    }
    int overflow = 0;
    // Past 64 bits this sets overflow to 1 or -1 and raises nothing: 2**63 ends in the ValueError
    // below, while -2**63 still converts.
    const long long result = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (overflow != 0) {
        throw py::value_error(std::string(name) + " is out of range, got " + Shown(value));
    }
    return result;
}

bool FlagArg(const py::handle& value, const char* name) {
    if (value.is_none()) {
        return false;
    }
    // numpy's bool scalar goes by either name depending on the release and has no __index__, so it
    // is recognised by name before the integer test.
    const bool numpyBool = TypeName(value) == "bool_" || TypeName(value) == "bool";
    if (py::isinstance<py::array>(value) || (!numpyBool && !PyIndex_Check(value.ptr()))) {
        throw py::type_error(std::string(name) + " must be True or False, got " + TypeName(value));
    }
    const int truth = PyObject_IsTrue(value.ptr());
    if (truth < 0) {
        throw py::error_already_set();
    }
    return truth != 0;
}

std::string TextArg(const py::handle& value, const char* name) {
    if (!py::isinstance<py::str>(value)) {
        throw py::type_error(std::string(name) + " must be a str, got " + TypeName(value));
    }
    return value.cast<std::string>();
}

std::string PathArg(const py::handle& path, const char* name) {
    const py::object given = py::reinterpret_steal<py::object>(PyOS_FSPath(path.ptr()));
    if (!given) {
        // The TypeError thrown next replaces the one PyOS_FSPath left set, so that the message
        // names the parameter.
        PyErr_Clear();
        throw py::type_error(std::string(name) + " must be str, bytes or os.PathLike, got " +
                             TypeName(path));
    }
    std::string bytes;
    if (py::isinstance<py::str>(given)) {
        // As os.fsencode encodes it: a name that is not UTF-8 keeps its bytes.
        const py::object encoded =
            py::reinterpret_steal<py::object>(PyUnicode_EncodeFSDefault(given.ptr()));
        if (!encoded) {
            throw py::error_already_set();
        }
        bytes = encoded.cast<std::string>();
    } else {
        bytes = given.cast<std::string>();
    }
    // The check comes after the conversion, on the very bytes the system would get.
    PathArg(bytes, name);
    return bytes;
}

const std::string& PathArg(const std::string& path, const char* name) {
    if (path.find('\0') != std::string::npos) {
        throw py::value_error(std::string(name) + " must not contain a NUL character, got " +
                              std::string(py::repr(py::bytes(path))));
    }
    return path;
}

const std::vector<std::string>& PathsArg(const std::vector<std::string>& paths, const char* name) {
    for (const std::string& path : paths) {
        PathArg(path, name);
    }
    return paths;
}

BlockParams BlockArg(const py::handle& block, const py::handle& shift) {
    const auto [height, width] = PairArg(block, "block");
    const auto [shiftY, shiftX] = PairArg(shift, "shift");
    BlockParams params;
    params.blockHeight = int32_t(Checked(kBlockHeight.name, kBlockHeight.limit, height));
    params.blockWidth = int32_t(Checked(kBlockWidth.name, kBlockWidth.limit, width));
    // The shift's limit depends on the block size just checked, so the sizes come first: a height
    // of 4 allows shifts 0 to 3.
    params.shiftY = int32_t(Checked(kShiftY.name, ShiftLimit(params.blockHeight), shiftY));
    params.shiftX = int32_t(Checked(kShiftX.name, ShiftLimit(params.blockWidth), shiftX));
    return params;
}

int32_t AggregateArg(const py::handle& name) {
    return Choice(kAggregate, name);
}

Approximation ApproximationArg(const py::handle& kind) {
    return Choice(kApproximationKind, kind);
}

NewVexelMode SnapArg(const py::handle& snap) {
    return Choice(kSnap, snap);
}

int32_t ThresholdArg(const py::handle& threshold) {
    return Checked(kThreshold, threshold);
}

int32_t BinsArg(const py::handle& bins) {
    return Checked(kBins, bins);
}

AttributeSelection RowsArg(const py::handle& rows, const uint8_t* planes, int64_t pixelCount) {
    if (!py::isinstance<py::dict>(rows)) {
        throw py::type_error("rows must be a dict {row: (centre, width)}, got " + Shown(rows));
    }
    PickedRows picked;
    for (const auto& [key, value] : py::reinterpret_borrow<py::dict>(rows)) {
        int64_t row = 0;
        try {
            row = IntArg(key, kAttributeRow.name);
        } catch (const py::type_error&) {
            throw py::type_error("rows: a row must be an integer " +
                                 RangeText(kAttributeRow.limit) + ", got " + Shown(key));
        }
        // Has to come before row - 1 is used as an index below: it keeps k within the nine slots.
        Checked(kAttributeRow.name, kAttributeRow.limit, row);
        const std::string label = "row " + std::to_string(row);
        const auto [centre, width] = PairArg(value, label + " (centre, width)");
        const size_t k = size_t(row - 1);
        const auto pick = [&](int64_t checkedCentre, int64_t checkedWidth) {
            picked.picked[k] = true;
            picked.centre[k] = int32_t(checkedCentre);
            picked.width[k] = int32_t(checkedWidth);
        };
        // Both values pass their limits before pick writes them, so a refused row leaves no
        // half-filled slot.
        pick(Checked(label + " " + kRowCentre.name, kRowCentre.limit, centre),
             Checked(label + " " + kRowWidth.name, kRowWidth.limit, width));
    }
    AttributePlanes nine;
    for (size_t k = 0; k < nine.size(); ++k) {
        // The planes lie one after another: with 24 pixels, row 3 (k = 2) starts at byte 48. The
        // offset is multiplied in 64 bits.
        nine[k] = planes + int64_t(k) * pixelCount;
    }
    return picked.SelectionOver(nine);
}

}  // namespace imbrica::python
