// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vexel/ValueRange.h"
#include "vexel/VexelRequest.h"

namespace imbrica::python {

namespace py = pybind11;

// The keyword parameters of the module's functions, checked against the core's limits.
// ValueError, in the words every front end uses ("block height must be 1 to 16, got 0"), for a
// value out of its range or a name that is not one of the choices; TypeError for a value of the
// wrong type.

// A path the module hands to the system, which would end it at its first NUL character and so
// name another file: ValueError ("path must not contain a NUL character") for one that holds
// one.
const std::string& PathArg(const std::string& path, const char* name);
const std::vector<std::string>& PathsArg(const std::vector<std::string>& paths, const char* name);

// block=(height, width), shift=(y, x): sizes 1 to 16, shifts 0 to size - 1.
BlockParams BlockArg(const py::handle& block, const py::handle& shift);
// "average", "min", "max" or "median".
int32_t AggregateArg(const std::string& name);
// "upper", "lower" or "border".
Approximation ApproximationArg(const std::string& kind);
// "decision", "upper" or "lower".
NewVexelMode SnapArg(const std::string& snap);
int32_t ThresholdArg(int64_t threshold);
int32_t BinsArg(int64_t bins);

// The picked rows {k: (centre, width)}, k the row (slot) 1 to 9, as the "New vexel" group takes
// them, over the nine planes (9 x pixelCount bytes): the selection with the rows' unsnapped
// ranges.
AttributeSelection RowsArg(const py::handle& rows, const uint8_t* planes, int64_t pixelCount);

}  // namespace imbrica::python
