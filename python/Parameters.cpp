// SPDX-License-Identifier: GPL-3.0-or-later
#include "python/Parameters.h"

#include <pybind11/stl.h>

#include <utility>

#include "vexel/ParameterLimits.h"

namespace imbrica::python {

namespace {

int64_t Checked(const std::string& what, ParameterLimit limit, int64_t value) {
    if (!limit.Holds(value)) {
        throw py::value_error(OutOfRangeText(what, limit, value));
    }
    return value;
}

std::pair<int64_t, int64_t> PairArg(const py::handle& value, const char* name) {
    try {
        return value.cast<std::pair<int64_t, int64_t>>();
    } catch (const py::cast_error&) {
        throw py::type_error(std::string(name) + " must be a pair of integers, got " +
                             std::string(py::repr(value)));
    }
}

template <typename T, size_t N>
T Choice(const std::string& what, const std::string& name,
         const std::pair<const char*, T> (&choices)[N]) {
    std::string names;
    for (const auto& [choice, value] : choices) {
        if (name == choice) {
            return value;
        }
        names += (names.empty() ? "" : ", ") + std::string(choice);
    }
    throw py::value_error(what + " must be one of " + names + ", got '" + name + "'");
}

}  // namespace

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
    params.blockHeight = int32_t(Checked("block height", kBlockSizeLimit, height));
    params.blockWidth = int32_t(Checked("block width", kBlockSizeLimit, width));
    params.shiftY = int32_t(Checked("shift y", ShiftLimit(params.blockHeight), shiftY));
    params.shiftX = int32_t(Checked("shift x", ShiftLimit(params.blockWidth), shiftX));
    return params;
}

int32_t AggregateArg(const std::string& name) {
    static const std::pair<const char*, int32_t> kChoices[] = {
        {"average", kAverage}, {"min", kMin}, {"max", kMax}, {"median", kMedian}};
    return Choice("aggregate", name, kChoices);
}

Approximation ApproximationArg(const std::string& kind) {
    static const std::pair<const char*, Approximation> kChoices[] = {
        {"upper", Approximation::Upper},
        {"lower", Approximation::Lower},
        {"border", Approximation::Border}};
    return Choice("kind", kind, kChoices);
}

NewVexelMode SnapArg(const std::string& snap) {
    static const std::pair<const char*, NewVexelMode> kChoices[] = {
        {"decision", NewVexelMode::Decision},
        {"upper", NewVexelMode::Upper},
        {"lower", NewVexelMode::Lower}};
    return Choice("snap", snap, kChoices);
}

int32_t ThresholdArg(int64_t threshold) {
    return int32_t(Checked("threshold", kThresholdLimit, threshold));
}

int32_t BinsArg(int64_t bins) {
    return int32_t(Checked("bins", kBinsLimit, bins));
}

AttributeSelection RowsArg(const py::handle& rows, const uint8_t* planes, int64_t pixelCount) {
    if (!py::isinstance<py::dict>(rows)) {
        throw py::type_error("rows must be a dict {row: (centre, width)}, got " +
                             std::string(py::repr(rows)));
    }
    AttributeSelection selection;
    for (const auto& [key, value] : py::reinterpret_borrow<py::dict>(rows)) {
        int64_t row = 0;
        try {
            row = key.cast<int64_t>();
        } catch (const py::cast_error&) {
            throw py::type_error("rows: a row must be an integer 1 to 9, got " +
                                 std::string(py::repr(key)));
        }
        Checked("row", kAttributeRowLimit, row);
        const std::string label = "row " + std::to_string(row);
        const auto [centre, width] = PairArg(value, (label + " (centre, width)").c_str());
        const size_t k = size_t(row - 1);
        selection.pixels[k] = planes + int64_t(k) * pixelCount;
        selection.ranges[k] = RangeOfRow(int32_t(Checked(label + " centre", kCentreLimit, centre)),
                                         int32_t(Checked(label + " width", kRowWidthLimit, width)));
    }
    return selection;
}

}  // namespace imbrica::python
