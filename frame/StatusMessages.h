// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "frame/Status.h"
#include "frame/UserServices.h"

namespace imbrica {

// One message box as the user sees it.
struct StatusMessage {
    std::string text;
    std::string title;  // empty: the program's own name
    MessageIcon icon = MessageIcon::None;
    bool ownedByMainWindow = true;
    // The work went on and its result stands (IUserServices::ShowWarning).
    bool warning = false;
};

// The messages a status stands for, in the order they are shown: one "Empty cluster in
// KMeans(..)!" per empty bin, then the code's own message, if any. fileName titles the
// messages about a table file and names the file that holds no picture.
std::vector<StatusMessage> MessagesOf(const Status& status, const std::string& fileName = {});

// The code's own message text alone ("" for Ok and Refused), as exceptions of other front ends
// carry it.
std::string StatusText(const Status& status, const std::string& fileName = {});

// Shows the messages of the status in order, warnings through IUserServices::ShowWarning, and
// ends the program (code 1) for FatalLowMemory. True when the status is Ok, warnings or not: the
// result stands.
bool ReportStatus(IUserServices& services, const Status& status, const std::string& fileName = {});

}  // namespace imbrica
