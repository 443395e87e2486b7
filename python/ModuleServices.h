// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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
    // Kept apart, for the caller to raise as Python warnings.
    void ShowWarning(const std::string& text) override;
    [[noreturn]] void EndProgram(int exitCode) override;

    // The messages shown so far, one per line; empty when none. Warnings are kept apart.
    const std::string& Messages() const { return m_strMessages; }
    const std::vector<std::string>& Warnings() const { return m_warnings; }

private:
    std::string m_strMessages;
    std::vector<std::string> m_warnings;
};

// Memory the computation could not go on without ("Low memory!"): MemoryError.
class OutOfMemory : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An array of the module's own of that many bytes, weighed before it is made (from the size
// the core weighs its blocks at) against what the process can still get: OutOfMemory ("The table
// needs about ...; about ... is available.") where it would not fit. Under a memory cgroup the
// kernel would hand it out and kill the process as it is written.
void RefuseUnlessMemoryFits(uint64_t bytes, const std::string& subject);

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

// A picture the decoder reported damaged, refused: imbrica.DamagedPictureError, an OSError
// with the file's name.
class DamagedPicture : public FileFailure {
public:
    using FileFailure::FileFailure;
};

// Throws the exception a failed load stands for, in the words the services kept: OSError
// (FileNotFoundError, PermissionError, IsADirectoryError by its errno),
// DamagedPictureError, or MemoryError for a picture that does not fit the memory there is.
void ThrowIfLoadFailed(const Status& status, const ModuleServices& services,
                       const std::string& fileName);

// Throws the exception a failed status stands for; returns for Ok (empty K-means bins are no
// failure).
void ThrowIfFailed(const Status& status, const std::string& fileName = {});

// Empty K-means bins leave usable bins: a RuntimeWarning per bin, as the window shows a message
// per bin, and the result stands. Needs the interpreter lock.
void WarnEmptyClusters(const Status& status);

}  // namespace imbrica::python
