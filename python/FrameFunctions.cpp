// SPDX-License-Identifier: GPL-3.0-or-later
#include <pybind11/numpy.h>

#include <memory>
#include <string>
#include <vector>

#include "colour/AttributeSlots.h"
#include "frame/FrameSource.h"
#include "python/ArrayArgs.h"
#include "python/Functions.h"
#include "python/KeptPlanes.h"
#include "python/LoadedFiles.h"
#include "python/ModuleServices.h"
#include "python/Parameters.h"

namespace imbrica::python {

namespace {

// The caller's array for the nine planes: a writeable, C-contiguous uint8 array of exactly
// (9, H, W) that shares no byte with the frame (numpy's out= convention, without casting).
uint8_t* OutPlanes(const py::handle& outArg, const ImageShape& shape, const ByteArray& frame) {
    if (!py::isinstance<py::array>(outArg)) {
        throw py::type_error("out must be a numpy array of uint8, got " +
                             std::string(py::str(py::type::of(outArg).attr("__name__"))));
    }
    auto out = py::reinterpret_borrow<py::array>(outArg);
    if (!out.dtype().is(py::dtype::of<uint8_t>())) {
        throw py::type_error("out must be an array of uint8, got " +
                             std::string(py::str(out.dtype())));
    }
    if (out.ndim() != 3 || out.shape(0) != 9 || out.shape(1) != shape.height ||
        out.shape(2) != shape.width) {
        throw py::value_error("out must have shape (9, " + std::to_string(shape.height) + ", " +
                              std::to_string(shape.width) + ")");
    }
    if (!(out.flags() & py::array::c_style)) {
        throw py::value_error("out must be C-contiguous");
    }
    if (!out.writeable()) {
        throw py::value_error("out is read-only");
    }
    auto* planes = static_cast<uint8_t*>(out.mutable_data());
    const auto* rgb = frame.data();
    const size_t planeBytes = 9 * size_t(shape.Pixels()), frameBytes = 3 * size_t(shape.Pixels());
    if (planes < rgb + frameBytes && rgb < planes + planeBytes) {
        throw py::value_error("out must not share memory with frame");
    }
    return planes;
}

py::object Attributes(const py::handle& frameArg, const py::handle& outArg) {
    const ByteArray frame = ByteArrayArg(frameArg, "frame");
    const ImageShape shape = ImageOrPlaneShape(frame, "frame");
    if (shape.channels != 3) {
        throw py::type_error("frame must have shape (H, W, 3), an RGB image");
    }
    const int64_t pixels = shape.Pixels();
    const size_t bytes = 9 * size_t(pixels);
    py::object result;
    uint8_t* out = nullptr;
    if (outArg.is_none()) {
        // Not zero-filled: the kernels write every byte. A plane freed by an earlier call of
        // the same size is written again, without a fresh plane's page faults. A new one is
        // weighed against what the process can still get first.
        std::unique_ptr<uint8_t[]> plane = TakeKeptPlane(bytes);
        if (!plane) {
            RefuseUnlessMemoryFits(bytes, "The attribute images need");
            plane = std::make_unique_for_overwrite<uint8_t[]>(bytes);
        }
        out = plane.get();
        result =
            KeptPlaneArray(std::move(plane), bytes,
                           {py::ssize_t(9), py::ssize_t(shape.height), py::ssize_t(shape.width)});
    } else {
        out = OutPlanes(outArg, shape, frame);
        result = py::reinterpret_borrow<py::object>(outArg);
    }
    const uint8_t* rgb = frame.data();
    {
        py::gil_scoped_release unlocked;
        uint8_t* outPlanes[9];
        for (int s = 0; s < 9; ++s) {
            outPlanes[s] = out + s * pixels;
        }
        // A frame too large for attribute images raises MemoryError ("Low memory!").
        ModuleServices services;
        ComputeAttributePlanes(rgb, shape.width, shape.height, outPlanes, services,
                               ChannelOrder::Rgb);
    }
    return result;
}

}  // namespace

void RegisterFrameFunctions(py::module_& m) {
    using namespace pybind11::literals;
    m.def("attributes", &Attributes, "frame"_a, "out"_a = py::none(),
          R"(The nine attribute images of an RGB frame, as "Create table" makes them.

frame: (H, W, 3) uint8, RGB. Returns (9, H, W) uint8: index 0..8 holds slots 1..9, the HSI
hue, saturation and intensity, HSL hue, saturation and lightness, HSV hue, saturation and
value. out: a C-contiguous, writeable (9, H, W) uint8 array to write them into instead (it is
returned), so that repeated calls reuse their planes; TypeError for another dtype, ValueError
for another shape, a strided or read-only array, or one that overlaps frame.)");
}

}  // namespace imbrica::python
