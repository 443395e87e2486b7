// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "frame/Status.h"
#include "frame/UserServices.h"

namespace imbrica::python {

// The core's user services inside a Python process: messages are kept rather than shown, and
// "end the program" becomes an exception, so the interpreter never goes down with a failed
// computation. Exceptions of these types are turned into Python's own by the module.
class ModuleServices : public WindowlessServices {
public:
    void ShowMessageBox(const std::string& text, const std::string& title, MessageIcon icon,
                        bool ownedByMainWindow) override;
    [[noreturn]] void EndProgram(int exitCode) override;

    // The messages shown so far, one per line; empty when none.
    const std::string& Messages() const { return m_strMessages; }

private:
    std::string m_strMessages;
};

// Memory the computation could not go on without ("Low memory!"): MemoryError.
class OutOfMemory : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that could not be read or written: OSError with the errno value (0 when there is
// none), the system's message and the file's name.
class FileFailure : public std::runtime_error {
public:
    FileFailure(int error, const std::string& message, std::string fileName)
        : std::runtime_error(message), m_nError(error), m_strFileName(std::move(fileName)) {}
    int Error() const { return m_nError; }
    const std::string& FileName() const { return m_strFileName; }

private:
    int m_nError;
    std::string m_strFileName;
};

// Throws the exception a failed status stands for; returns for Ok (empty K-means bins are no
// failure).
void ThrowIfFailed(const Status& status, const std::string& fileName = {});

}  // namespace imbrica::python
