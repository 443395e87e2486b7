// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <string>

#include "frame/UserServices.h"

namespace imbrica {

// The user services of a benchmark: no window, so no chooser or cursor; a message is kept (the
// last one, for a benchmark to name when its work fails) and never shown; a lack of memory
// ends the run with its exit code.
class BenchServices : public WindowlessServices {
public:
    void ShowMessageBox(const std::string& text, const std::string&, MessageIcon, bool) override {
        m_strLastMessage = text;
    }
    [[noreturn]] void EndProgram(int exitCode) override { std::exit(exitCode); }

    const std::string& LastMessage() const { return m_strLastMessage; }

private:
    std::string m_strLastMessage;
};

}  // namespace imbrica
