// SPDX-License-Identifier: GPL-3.0-or-later
#include "python/ModuleServices.h"

#include <algorithm>
#include <system_error>

#include "frame/StatusMessages.h"

namespace imbrica::python {

// Turns the core's ways of reporting trouble into C++ exceptions that the module's translator
// hands to Python. Messages pile up in one string, and EndProgram throws that string as an
// OutOfMemory, so a message has to be shown before the program is ended for its words to reach the
// caller. ThrowIfFailed does the same for a returned Status, choosing the exception type by its
// code.
void ModuleServices::ShowMessageBox(const std::string& text, const std::string& title,
                                    MessageIcon, bool) {
    if (!m_strMessages.empty()) {
        m_strMessages += '\n';
    }
    m_strMessages += title.empty() || title == "Fatal error" ? text : title + ": " + text;
}

void ModuleServices::EndProgram(int) {
    throw OutOfMemory(m_strMessages.empty() ? "Low memory!" : m_strMessages);
}

void ThrowIfFailed(const Status& status, const std::string& fileName) {
    switch (status.code) {
        case StatusCode::Ok:
            return;
        case StatusCode::LowMemory:
        case StatusCode::FatalLowMemory:
            throw OutOfMemory(StatusText(status));
        case StatusCode::CannotOpenFile:
        case StatusCode::CannotWriteFile:
        {
            // One line: "Cannot write file! No space left on device".
            std::string text = StatusText(status);
            std::replace(text.begin(), text.end(), '\n', ' ');
            if (status.code == StatusCode::CannotOpenFile && status.systemError != 0) {
                text += " " + std::error_code(status.systemError, std::generic_category()).message();
            }
            throw FileFailure(status.systemError, text, fileName);
        }
        case StatusCode::NoSnapMode:
            // pybind11 itself turns std::invalid_argument into ValueError, so this type needs no
            // branch in the module's translator.
            throw std::invalid_argument(StatusText(status));
        case StatusCode::NotAPicture:
            // There is no errno value to give here; the translator puts EIO in place of the 0.
            throw FileFailure(0, StatusText(status, fileName), fileName);
        case StatusCode::Refused:
            // The refusal's own words went to the services; the caller raises them.
            throw FileFailure(0, "Refused", fileName);
    }
}

}  // namespace imbrica::python
