// SPDX-License-Identifier: GPL-3.0-or-later
// The imbrica module: the core's computations on numpy arrays. Arrays are uint8, rows top
// first, colour RGB; every result holds the bytes imbrica-cli writes for the same input and
// options. The interpreter lock is released while the core computes.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <dlfcn.h>

#include <new>
#include <string>

#include "python/ArrayArgs.h"
#include "python/Functions.h"
#include "python/ModuleServices.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

// imbrica.DamagedPictureError, made when the module is.
PyObject* g_pDamagedPictureError = nullptr;

// OSError(errno, message, filename), from which Python picks the subclass (FileNotFoundError,
// PermissionError, ...); without an errno (a file that is no picture, damaged data) the
// message alone, with the file's name as its filename.
void SetFileError(PyObject* type, const imbrica::python::FileFailure& e) {
    py::object error;
    if (e.Error() != 0) {
        error = py::reinterpret_borrow<py::object>(type)(e.Error(), e.what(), e.FileName());
    } else {
        error = py::reinterpret_borrow<py::object>(type)(e.what());
        error.attr("filename") = e.FileName();
    }
    PyErr_SetObject(type, error.ptr());
}

void TranslateExceptions(std::exception_ptr failure) {
    using namespace imbrica::python;
    try {
        if (failure) {
            std::rethrow_exception(failure);
        }
    } catch (const DamagedPicture& e) {
        SetFileError(g_pDamagedPictureError, e);
    } catch (const FileFailure& e) {
        SetFileError(PyExc_OSError, e);
    } catch (const OutOfMemory& e) {
        PyErr_SetString(PyExc_MemoryError, e.what());
    } catch (const std::bad_alloc&) {
        PyErr_SetString(PyExc_MemoryError, "Low memory!");
    }
}

// The folder of the module's Python parts (imbrica.distributed): "imbrica" beside this shared
// object, so that the compiled module is also the package that holds them.
std::string PurePartsFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&PurePartsFolder), &info) == 0 || !info.dli_fname) {
        return {};
    }
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/imbrica";
}

}  // namespace

PYBIND11_MODULE(imbrica, m) {
    using namespace imbrica::python;
    m.doc() =
        "Block mosaics, threshold approximations, new vexels and decision tables of colour "
        "pictures.\n\n"
        "Every array is uint8 with rows top first; colour images are (H, W, 3) RGB. Each "
        "result holds exactly the bytes imbrica-cli writes for the same input and options, "
        "the strips outside every block included.";
    static py::exception<imbrica::python::DamagedPicture> damaged(m, "DamagedPictureError",
                                                                  PyExc_OSError);
    damaged.doc() =
        "The decoder reported the picture damaged (cut short, corrupt data): an OSError whose "
        "filename is the file. load(..., accept_damaged=True) takes what could be decoded.";
    g_pDamagedPictureError = damaged.ptr();
    py::register_exception_translator(TranslateExceptions);
    RegisterClipFunctions(m);
    RegisterFrameFunctions(m);
    RegisterVexelFunctions(m);
    RegisterTableFunctions(m);
    RegisterBatchFunctions(m);
    py::list path;
    if (const std::string folder = PurePartsFolder(); !folder.empty()) {
        path.append(folder);
    }
    m.attr("__path__") = path;
}
