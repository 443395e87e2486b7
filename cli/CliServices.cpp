#include "cli/CliServices.h"

#include <cstdio>
#include <cstdlib>

namespace imbrica::cli {

void CliServices::ShowMessageBox(const std::string& text, const std::string& title, MessageIcon,
                              bool) {
    m_bShownMessage = true;
    if (title.empty()) {
        std::fprintf(stderr, "imbrica-cli: %s\n", text.c_str());
    } else {
        std::fprintf(stderr, "imbrica-cli: %s: %s\n", title.c_str(), text.c_str());
    }
}

void CliServices::EndProgram(int exitCode) {
    std::fflush(stderr);
    // The program ends after a message, and a message means failure.
    std::exit(exitCode == 0 && m_bShownMessage ? 1 : exitCode);
}

}  // namespace imbrica::cli
