// SPDX-License-Identifier: GPL-3.0-or-later
#include "python/LoadedFiles.h"

#include <pybind11/pybind11.h>

#include <filesystem>
#include <mutex>
#include <set>

#include "output/OutputOverInput.h"

namespace imbrica::python {

namespace {

std::mutex g_mutex;
std::set<std::string>& Names() {
    static std::set<std::string> names;
    return names;
}

}  // namespace

void NoteLoadedFile(const std::string& path) {
    std::error_code ec;
    // Absolute, so that a later change of the working folder still finds the file.
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) {
        return;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    Names().insert(absolute.lexically_normal().string());
}

std::vector<std::string> LoadedFiles() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return {Names().begin(), Names().end()};
}

void RefuseLoadedFile(const std::string& path) {
    const std::string refusal = OutputOverInput({path}, LoadedFiles());
    if (!refusal.empty()) {
        // The error shutil.copyfile raises for a copy onto its own source: an OSError.
        pybind11::object sameFile = pybind11::module_::import("shutil").attr("SameFileError");
        PyErr_SetString(sameFile.ptr(), refusal.c_str());
        throw pybind11::error_already_set();
    }
}

}  // namespace imbrica::python
