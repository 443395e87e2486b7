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

// Every argument is taken as a Python object and checked here, so that a wrong one is named
// with the type it should have and the type it has ("threshold must be an integer, got
// ndarray"), never with the reprs of every argument of the call (a whole picture's).

// A path the module hands to the system, which would end it at its first NUL character and so
// name another file: ValueError ("path must not contain a NUL character") for one that holds
// one.
const std::string& PathArg(const std::string& path, const char* name);
const std::vector<std::string>& PathsArg(const std::vector<std::string>& paths, const char* name);
// A str, bytes or os.PathLike path as the bytes the system takes (a str encoded as os.fsencode
// encodes it), checked as above; TypeError for anything else.
std::string PathArg(const py::handle& path, const char* name);

// An integer (int, a numpy integer, anything with __index__); TypeError for another type,
// ValueError for one past 64 bits.
int64_t IntArg(const py::handle& value, const char* name);
// True or False (a numpy bool, an integer, None for False); TypeError for another type.
bool FlagArg(const py::handle& value, const char* name);
// A str; TypeError for another type.
std::string TextArg(const py::handle& value, const char* name);
// What a message shows of an argument: its repr when short, else its type (an array's with
// its shape).
std::string Shown(const py::handle& value);

// block=(height, width), shift=(y, x): sizes 1 to 16, shifts 0 to size - 1.
BlockParams BlockArg(const py::handle& block, const py::handle& shift);
// "average", "min", "max" or "median".
int32_t AggregateArg(const py::handle& name);
// "upper", "lower" or "border".
Approximation ApproximationArg(const py::handle& kind);
// "decision", "upper" or "lower".
NewVexelMode SnapArg(const py::handle& snap);
int32_t ThresholdArg(const py::handle& threshold);
int32_t BinsArg(const py::handle& bins);

// The picked rows {k: (centre, width)}, k the row (slot) 1 to 9, as the "New vexel" group takes
// them, over the nine planes (9 x pixelCount bytes): the selection with the rows' unsnapped
// ranges.
AttributeSelection RowsArg(const py::handle& rows, const uint8_t* planes, int64_t pixelCount);

}  // namespace imbrica::python
