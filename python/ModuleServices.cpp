// SPDX-License-Identifier: GPL-3.0-or-later
#include "python/ModuleServices.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <pybind11/pybind11.h>

#include "frame/Allocate.h"
#include "frame/MemoryFit.h"
#include "frame/MessageTexts.h"
#include "frame/StatusMessages.h"

namespace imbrica::python {

// Turns what the core reports, as message boxes, a request to end the program or a Status, into
// C++ exceptions that carry its text, which the module turns into Python errors. Messages gather
// in the ModuleServices object, one per line, so ThrowIfLoadFailed needs the same object the load
// wrote to. ThrowIfFailed works from the Status alone.
void ModuleServices::ShowMessageBox(const std::string& text, const std::string& title, MessageIcon,
                                    bool) {
    if (!m_strMessages.empty()) {
        m_strMessages += '\n';
    }
    // A title "A" with text "b" gives "A: b"; an empty or fatal-error title adds nothing.
    m_strMessages += title.empty() || title == kFatalErrorTitle ? text : title + ": " + text;
}

void ModuleServices::ShowWarning(const std::string& text) {
    m_warnings.push_back(text);
}

// Throws instead of exiting, since the process belongs to the Python interpreter; the messages
// gathered so far become the error's text.
void ModuleServices::EndProgram(int) {
    throw OutOfMemory(m_strMessages.empty() ? kLowMemoryText : m_strMessages);
}

void RefuseUnlessMemoryFits(uint64_t bytes, const std::string& subject) {
    ModuleServices services;
    // Requests below kWeighedAllocationBytes pass without being weighed.
    if (bytes >= kWeighedAllocationBytes && !CheckMemoryFits(bytes, services, subject)) {
        throw OutOfMemory(services.Messages());
    }
}

void ThrowIfLoadFailed(const Status& status, const ModuleServices& services,
                       const std::string& fileName) {
    switch (status.code) {
        case StatusCode::Damaged:
            throw DamagedPicture(0, services.Messages(), fileName);
        case StatusCode::Refused:
            // Running out of memory while reading becomes a MemoryError, not an OSError about the
            // file.
            if (status.systemError == ENOMEM) {
                throw OutOfMemory(services.Messages());
            }
            // The decoders' own words, with the reason on the next line.
            throw FileFailure(status.systemError, services.Messages(), fileName);
        default:
            // Ok comes here too, and returns without throwing.
            ThrowIfFailed(status, fileName);
    }
}

void ThrowIfFailed(const Status& status, const std::string& fileName) {
    switch (status.code) {
        case StatusCode::Ok:
            return;
        case StatusCode::LowMemory:
        case StatusCode::FatalLowMemory:
            throw OutOfMemory(StatusText(status));
        case StatusCode::CannotOpenFile:
        case StatusCode::CannotWriteFile: {
            // One line: "Cannot write file! No space left on device".
            std::string text = StatusText(status);
            std::replace(text.begin(), text.end(), '\n', ' ');
            throw FileFailure(status.systemError, text, fileName);
        }
        case StatusCode::NoSnapMode:
            // pybind11 raises std::invalid_argument as ValueError.
            throw std::invalid_argument(StatusText(status));
        case StatusCode::NotAPicture:
            // Error 0 means no errno applies; the module then reports EIO.
            throw FileFailure(0, StatusText(status, fileName), fileName);
        case StatusCode::Refused:
        case StatusCode::Damaged:
            // The refusal's own words went to the services; the caller raises them.
            throw FileFailure(status.systemError, "Refused", fileName);
        case StatusCode::NotInFrame:
            // Worded by the caller, which knows the rectangle.
            throw std::invalid_argument("crop does not lie inside the frame");
    }
}

void WarnEmptyClusters(const Status& status) {
    for (int32_t i = 0; i < status.emptyClusters; ++i) {
        // Nonzero when the warning filters turn the warning into an exception: Python's error is
        // then already set, and error_already_set carries it on, leaving the remaining warnings
        // unissued. The caller must hold the interpreter lock.
        if (PyErr_WarnEx(PyExc_RuntimeWarning, kEmptyClusterText, 1) != 0) {
            throw pybind11::error_already_set();
        }
    }
}

}  // namespace imbrica::python
