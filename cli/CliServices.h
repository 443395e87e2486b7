// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "frame/Status.h"
#include "frame/UserServices.h"

namespace imbrica::cli {

// The command-line face of the user services: messages go to stderr ("imbrica-cli: TEXT", a
// warning "imbrica-cli: warning: TEXT"), there are no choosers and no cursor, and the end of the
// program is a plain exit.
class CliServices : public WindowlessServices {
public:
    void ShowMessageBox(const std::string& text, const std::string& title, MessageIcon icon,
                        bool ownedByMainWindow) override;
    void ShowWarning(const std::string& text) override;
    [[noreturn]] void EndProgram(int exitCode) override;
};

}  // namespace imbrica::cli
