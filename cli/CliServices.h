// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "frame/Status.h"
#include "frame/UserServices.h"

namespace imbrica::cli {

// The command-line face of the user services: messages go to stderr, there are no choosers
// and no cursor, and the end of the program is a plain exit.
class CliServices : public WindowlessServices {
public:
    void ShowMessageBox(const std::string& text, const std::string& title, MessageIcon icon,
                        bool ownedByMainWindow) override;
    [[noreturn]] void EndProgram(int exitCode) override;
};

// Shows the messages of the status (frame/StatusMessages.h) and says whether the command may
// go on to write its result: on the command line any message is a failure, so an Ok status
// that still reports empty K-means bins is one too.
bool ReportCleanly(IUserServices& services, const Status& status,
                   const std::string& fileName = {});

}  // namespace imbrica::cli
