// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace imbrica {

// Names of temporary files that must not outlive the process when it is ended by SIGINT,
// SIGTERM or SIGHUP. While a name is registered, such a signal first removes the file, then
// ends the process as the signal would have. Only signals whose disposition is the default
// (ending the process) are taken over; a program that handles or ignores them itself keeps
// doing so. A fixed number of names can be held at once; past that, or for a name longer
// than PATH_MAX, Register returns -1 and the file is simply not cleaned up on a signal.
class CSignalCleanup {
public:
    // A slot for the name, or -1.
    static int Register(const std::string& path);
    // Forgets the slot (before the name is renamed away or removed). -1 is ignored.
    static void Unregister(int slot);
};

}  // namespace imbrica
