// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliServices.h"

#include <cstdio>
#include <cstdlib>

#include "batch/BatchProgressLines.h"

namespace imbrica::cli {

// Turns user messages and warnings into single lines on stderr, so stdout carries none of them,
// and ends the process on request.
void CliServices::ShowMessageBox(const std::string& text, const std::string& title, MessageIcon,
                                 bool) {
    if (title.empty()) {
        std::fprintf(stderr, "imbrica-cli: %s\n", text.c_str());
    } else {
        std::fprintf(stderr, "imbrica-cli: %s: %s\n", title.c_str(), text.c_str());
    }
}

void CliServices::ShowWarning(const std::string& text) {
    std::fprintf(stderr, "%s%s\n", kWarningPrefix, text.c_str());
}

void CliServices::EndProgram(int exitCode) {
    std::fflush(stderr);
    // std::exit runs static destructors but does not unwind the stack, so the callers' local
    // objects are not destroyed.
    std::exit(exitCode);
}

}  // namespace imbrica::cli
