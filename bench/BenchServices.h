// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <string>

#include "frame/UserServices.h"

namespace imbrica {

// The user services of a benchmark: no messages, choosers or cursor; a lack of memory ends the
// run with its exit code.
class BenchServices : public IUserServices {
public:
    void ShowMessageBox(const std::string&, const std::string&, MessageIcon, bool) override {}
    std::string ChooseFile(FileChooserMode) override { return {}; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    [[noreturn]] void EndProgram(int exitCode) override { std::exit(exitCode); }
};

}  // namespace imbrica
