// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace imbrica::python {

namespace py = pybind11;

// A C-contiguous uint8 array: the argument itself when it already is one, else a contiguous
// copy. TypeError, naming the parameter, for anything but a uint8 array.
using ByteArray = py::array_t<uint8_t, py::array::c_style>;
ByteArray ByteArrayArg(const py::handle& value, const char* name);

// The planes of a byte array of rank 2 (H, W) or 3 (H, W, channels): its height, width and
// bytes a pixel. TypeError when the rank, the channel count or the size does not fit.
struct ImageShape {
    int32_t height = 0;
    int32_t width = 0;
    int channels = 1;

    int64_t Pixels() const { return int64_t(height) * width; }
};
// An attribute plane (H, W).
ImageShape PlaneShape(const ByteArray& array, const char* name);
// A plane (H, W) or an RGB image (H, W, 3).
ImageShape ImageOrPlaneShape(const ByteArray& array, const char* name);
// The nine attribute planes (9, H, W); their height and width.
ImageShape AttributesShape(const ByteArray& array, const char* name);

// An array over a buffer the core allocated, which it now owns through a capsule: no copy.
py::array_t<uint8_t> OwnedArray(std::unique_ptr<uint8_t[]> data, std::vector<py::ssize_t> shape);

}  // namespace imbrica::python
