// SPDX-License-Identifier: GPL-3.0-or-later
// The imbrica module: the core's computations on numpy arrays. Arrays are uint8, rows top
// first, colour RGB; every result holds the bytes imbrica-cli writes for the same input and
// options. The interpreter lock is released while the core computes.
#include <pybind11/eval.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <dlfcn.h>

#include <cerrno>
#include <new>
#include <string>

#include "frame/MessageTexts.h"
#include "python/ArrayArgs.h"
#include "python/Functions.h"
#include "python/ModuleServices.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

// imbrica.DamagedPictureError, made when the module is.
PyObject* g_pDamagedPictureError = nullptr;

// OSError(errno, message, filename), from which Python picks the subclass (FileNotFoundError,
// PermissionError, ...); EIO for a file that is no picture, which no errno describes.
void SetFileError(const imbrica::python::FileFailure& e) {
    py::object args = py::make_tuple(e.Error() != 0 ? e.Error() : EIO, e.what(), e.FileName());
    PyErr_SetObject(PyExc_OSError, args.ptr());
}

// DamagedPictureError(None, message, filename): the file was read, its data is broken, and no
// errno says so. Its text is the message alone.
constexpr const char* kDamagedPictureError = R"(
class DamagedPictureError(OSError):
    """The decoder reported the picture damaged (cut short, corrupt data): an OSError whose
    filename is the file. load(..., accept_damaged=True) takes what could be decoded."""

    def __str__(self):
        return self.strerror if self.errno is None and self.strerror else super().__str__()
)";

// The module's functions take every argument as an object and check it themselves; a call
// whose arguments do not fit the parameters (a missing one, an unknown keyword, too many) is
// answered as Python answers it, naming the function and the argument, instead of with the
// reprs of every argument given (a whole picture's).
constexpr const char* kPythonCallErrors = R"(
import functools, inspect, re

def with_python_call_errors(function):
    line = function.__doc__.split("\n", 1)[0]
    empty = inspect.Parameter.empty
    signature = inspect.Signature([
        inspect.Parameter(name, inspect.Parameter.POSITIONAL_OR_KEYWORD,
                          default=None if default else empty)
        for name, default in re.findall(r"(\w+): handle( = )?", line)])

    @functools.wraps(function)
    def call(*args, **kwargs):
        try:
            return function(*args, **kwargs)
        except TypeError as error:
            if "incompatible function arguments" not in str(error):
                raise
            try:
                signature.bind(*args, **kwargs)
            except TypeError as wrong:
                raise TypeError("%s(): %s" % (function.__name__, wrong)) from None
            raise
    # The signature without the parameters' types, which are all "handle".
    first, _, rest = function.__doc__.partition("\n")
    call.__doc__ = first.replace(": handle", "") + "\n" + rest
    # Found again by its name in the module, so that pickle (and Dask) can send it by name.
    call.__qualname__ = function.__name__
    return call

def wrap_functions(module):
    wrapped = {}  # one wrapper for a function of two names (stats, measures)
    for name, value in list(vars(module).items()):
        line = (getattr(value, "__doc__", None) or "").split("\n", 1)[0]
        if (name.startswith("_") or type(value).__name__ != "builtin_function_or_method" or
                ": handle" not in line):
            continue
        if id(value) not in wrapped:
            wrapped[id(value)] = with_python_call_errors(value)
        setattr(module, name, wrapped[id(value)])
)";

void TranslateExceptions(std::exception_ptr failure) {
    using namespace imbrica::python;
    try {
        if (failure) {
            std::rethrow_exception(failure);
        }
    } catch (const DamagedPicture& e) {
        py::object args = py::make_tuple(py::none(), e.what(), e.FileName());
        PyErr_SetObject(g_pDamagedPictureError, args.ptr());
    } catch (const FileFailure& e) {
        SetFileError(e);
    } catch (const OutOfMemory& e) {
        PyErr_SetString(PyExc_MemoryError, e.what());
    } catch (const std::bad_alloc&) {
        PyErr_SetString(PyExc_MemoryError, imbrica::kLowMemoryText);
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
    m.attr("__version__") = IMBRICA_VERSION;
    py::dict scope;
    scope["__builtins__"] = py::module_::import("builtins");
    scope["__name__"] = "imbrica";
    py::exec(kDamagedPictureError, scope);
    py::object damaged = scope["DamagedPictureError"];
    m.attr("DamagedPictureError") = damaged;
    g_pDamagedPictureError = damaged.release().ptr();  // lives as long as the process
    py::register_exception_translator(TranslateExceptions);
    RegisterClipFunctions(m);
    RegisterFrameFunctions(m);
    RegisterVexelFunctions(m);
    RegisterTableFunctions(m);
    RegisterBatchFunctions(m);
    py::exec(kPythonCallErrors, scope);
    scope["wrap_functions"](m);
    py::list path;
    if (const std::string folder = PurePartsFolder(); !folder.empty()) {
        path.append(folder);
    }
    m.attr("__path__") = path;
}
