// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace imbrica {

// Opens the very file the name leads to now, for reading, and only if it is a regular file:
// no device, FIFO, socket or folder is ever opened, and none can make the open wait. size is
// the file's length. The descriptor (close-on-exec, blocking reads), or -1 on failure.
int OpenRegularFile(const std::string& path, int64_t& size);

// The same, saying why it failed: the system's error (EISDIR for a folder) with its message
// as the reason, or, for a file of another kind, error 0 and the reason in words ("a FIFO, not
// a regular file").
int OpenRegularFile(const std::string& path, int64_t& size, int& error, std::string& reason);

}  // namespace imbrica
