// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pybind11/numpy.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "vexel/VexelEngine.h"

namespace imbrica::python {

namespace py = pybind11;

// The planes of the vexel calls' results come back to the module when their arrays are freed,
// and the next call of the same size computes into one of them instead of a fresh plane, whose
// first touch faults in every page (for a 12-megapixel RGB mosaic, more than the mosaic
// itself). A few planes are kept, shared by every thread under a lock: the calls release the
// interpreter lock.

// Gives engine up to `count` kept planes of `bytes` bytes to compute into.
void LendKeptPlanes(CVexelEngine& engine, size_t bytes, int count);
// Takes back what engine holds of `bytes` bytes and no longer needs: its result or union
// (whichever the call did not return) and its spares.
void KeepEnginePlanes(CVexelEngine& engine, size_t bytes);
// A kept plane of exactly `bytes` bytes, or null.
std::unique_ptr<uint8_t[]> TakeKeptPlane(size_t bytes);
// plane (`bytes` bytes) as an array of that shape, whose plane is kept when it is freed.
py::array_t<uint8_t> KeptPlaneArray(std::unique_ptr<uint8_t[]> plane, size_t bytes,
                                    std::vector<py::ssize_t> shape);

}  // namespace imbrica::python
