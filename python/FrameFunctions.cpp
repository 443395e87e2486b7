// SPDX-License-Identifier: GPL-3.0-or-later
#include <pybind11/numpy.h>

#include <string>
#include <vector>

#include "colour/ConversionDriver.h"
#include "frame/FrameSource.h"
#include "python/ArrayArgs.h"
#include "python/Functions.h"
#include "python/ModuleServices.h"

namespace imbrica::python {

namespace {

// Swaps the first and third byte of every pixel: blue-green-red to red-green-blue and back.
void SwapRedBlue(const uint8_t* in, uint8_t* out, int64_t pixels) {
    // The buffers must not be the same: out[0] is written before in[0] is read, so the pixel (10,
    // 20, 30) would become (30, 20, 30) in place instead of (30, 20, 10).
    for (int64_t i = 0; i < pixels; ++i, in += 3, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    }
}

py::array_t<uint8_t> Load(const std::string& path, bool storedOrientation) {
    ModuleServices services;
    CFrameSource source(services);
    source.SetStoredOrientation(storedOrientation);
    Status loaded;
    {
        // Reading and decoding run without the interpreter lock. The status is only stored here
        // and turned into an exception after the block, when Python objects may be made again.
        py::gil_scoped_release unlocked;
        loaded = source.LoadPicture(path);
    }
    // Tested before ThrowIfFailed because for a refused file the useful text lies in the messages
    // the services collected, not in the status.
    if (loaded.code == StatusCode::Refused) {
        throw FileFailure(0, services.Messages(), path);  // the decoders' own words
    }
    ThrowIfFailed(loaded, path);
    py::array_t<uint8_t> frame({py::ssize_t(source.Height()), py::ssize_t(source.Width()),
                                py::ssize_t(3)});
    uint8_t* out = frame.mutable_data();
    {
        py::gil_scoped_release unlocked;
        // Width is widened before the multiplication, so the pixel count is a 64-bit product. The
        // rows are read as one run with no padding between them.
        SwapRedBlue(source.Pixels(), out, int64_t(source.Width()) * source.Height());
    }
    return frame;
}

py::array_t<uint8_t> Attributes(const py::handle& frameArg) {
    const ByteArray frame = ByteArrayArg(frameArg, "frame");
    const ImageShape shape = ImageOrPlaneShape(frame, "frame");
    // ImageOrPlaneShape also lets a plane (H, W) through with one channel, which has no colours to
    // convert.
    if (shape.channels != 3) {
        throw py::type_error("frame must have shape (H, W, 3), an RGB image");
    }
    const int64_t pixels = shape.Pixels();
    py::array_t<uint8_t> planes({py::ssize_t(9), py::ssize_t(shape.height),
                                 py::ssize_t(shape.width)});
    uint8_t* out = planes.mutable_data();
    const uint8_t* rgb = frame.data();
    {
        py::gil_scoped_release unlocked;
        // The conversions read blue-green-red pixels.
        std::vector<uint8_t> bgr(size_t(pixels) * 3);
        SwapRedBlue(rgb, bgr.data(), pixels);
        // The planes lie one after the other in the result: for a 2 x 3 frame pixels is 6, so the
        // last plane starts at byte 48 of 54.
        uint8_t* const outPlanes[9] = {out,              out + pixels,     out + 2 * pixels,
                                       out + 3 * pixels, out + 4 * pixels, out + 5 * pixels,
                                       out + 6 * pixels, out + 7 * pixels, out + 8 * pixels};
        // The cast is lossless because the shape check kept the count below 2^31. The callback
        // ignores its argument.
        RunAllConversions(bgr.data(), outPlanes, int32_t(pixels), [](int64_t) {});
    }
    return planes;
}

}  // namespace

// The defaults and names here are the Python signature: load(path) alone gives the upright
// picture.
void RegisterFrameFunctions(py::module_& m) {
    using namespace pybind11::literals;
    m.def("load", &Load, "path"_a, "stored_orientation"_a = false,
          R"(Loads the first picture of a media file as the window shows it.

Returns an (H, W, 3) uint8 array, RGB, rows top first: the picture upright as the file's
orientation asks, or as stored with stored_orientation=True. Raises OSError with the
system's message when no picture can be read, MemoryError when it does not fit in memory.)");
    m.def("attributes", &Attributes, "frame"_a,
          R"(The nine attribute images of an RGB frame, as "Create table" makes them.

frame: (H, W, 3) uint8, RGB. Returns (9, H, W) uint8: index 0..8 holds slots 1..9, the HSI
hue, saturation and intensity, HSL hue, saturation and lightness, HSV hue, saturation and
value.)");
}

}  // namespace imbrica::python
