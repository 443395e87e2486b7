// SPDX-License-Identifier: GPL-3.0-or-later
#include "python/ArrayArgs.h"

#include <limits>

namespace imbrica::python {

namespace {

// Spells the shape as Python would print the tuple, for the error messages below: a rank 1 array
// of 5 gives "(5,)", a rank 2 one "(4, 5)", a rank 0 one "()".
std::string ShapeText(const py::array& array) {
    std::string text = "(";
    for (py::ssize_t d = 0; d < array.ndim(); ++d) {
        text += (d ? ", " : "") + std::to_string(array.shape(d));
    }
    return text + (array.ndim() == 1 ? ",)" : ")");
}

// Never returns, so the shape functions can read on after calling it as if the rank had been
// proved.
[[noreturn]] void WrongShape(const py::array& array, const char* name, const char* expected) {
    throw py::type_error(std::string(name) + " must have shape " + expected + ", got " +
                         ShapeText(array));
}

// Heights and widths are 32-bit, and the planes are indexed with 32-bit pixel counts.
void CheckSize(const py::array& array, const char* name, py::ssize_t height, py::ssize_t width) {
    // The division keeps the test itself from overflowing: at width 65536, kMax / width is 32767,
    // so height 32767 passes and 32768, which makes 2^31 pixels, is refused. A width of 0 skips
    // the division and passes as an empty plane.
    constexpr py::ssize_t kMax = std::numeric_limits<int32_t>::max();
    if (height > kMax || width > kMax || (width != 0 && height > kMax / width)) {
        throw py::type_error(std::string(name) + " is too large: " + ShapeText(array) +
                             " holds more than 2^31 - 1 pixels a plane");
    }
}

}  // namespace

ByteArray ByteArrayArg(const py::handle& value, const char* name) {
    if (!py::isinstance<py::array>(value)) {
        throw py::type_error(std::string(name) + " must be a numpy array of uint8, got " +
                             std::string(py::str(py::type::of(value).attr("__name__"))));
    }
    const auto array = py::reinterpret_borrow<py::array>(value);
    // Compares the dtype object itself with numpy's built-in uint8, so other types are refused
    // here instead of being converted by ensure below.
    if (!array.dtype().is(py::dtype::of<uint8_t>())) {
        throw py::type_error(std::string(name) + " must be an array of uint8, got " +
                             std::string(py::str(array.dtype())));
    }
    // Copies only when the array is not C-contiguous already.
    return ByteArray::ensure(array);
}

ImageShape PlaneShape(const ByteArray& array, const char* name) {
    if (array.ndim() != 2) {
        WrongShape(array, name, "(H, W)");
    }
    CheckSize(array, name, array.shape(0), array.shape(1));
    // The narrowing casts lose nothing because CheckSize has bounded both sides; it has to run
    // first.
    return {int32_t(array.shape(0)), int32_t(array.shape(1)), 1};
}

ImageShape ImageOrPlaneShape(const ByteArray& array, const char* name) {
    // A rank 3 array whose last side is not 3, say (4, 5, 4), falls through to the rank test below
    // and is refused there.
    if (array.ndim() == 3 && array.shape(2) == 3) {
        CheckSize(array, name, array.shape(0), array.shape(1));
        return {int32_t(array.shape(0)), int32_t(array.shape(1)), 3};
    }
    if (array.ndim() != 2) {
        WrongShape(array, name, "(H, W) or (H, W, 3)");
    }
    return PlaneShape(array, name);
}

ImageShape AttributesShape(const ByteArray& array, const char* name) {
    if (array.ndim() != 3 || array.shape(0) != 9) {
        WrongShape(array, name, "(9, H, W)");
    }
    // The limit holds for one plane, not for the nine together, so offsets into the whole array
    // need 64 bits.
    CheckSize(array, name, array.shape(1), array.shape(2));
    return {int32_t(array.shape(1)), int32_t(array.shape(2)), 1};
}

py::array_t<uint8_t> OwnedArray(std::unique_ptr<uint8_t[]> data, std::vector<py::ssize_t> shape) {
    uint8_t* bytes = data.release();
    // The capsule's deleter uses delete[] to match the uint8_t[] allocation. As the array's base
    // it lives as long as the array or a view that refers to it.
    py::capsule owner(bytes, [](void* p) { delete[] static_cast<uint8_t*>(p); });
    return py::array_t<uint8_t>(shape, bytes, owner);
}

}  // namespace imbrica::python
