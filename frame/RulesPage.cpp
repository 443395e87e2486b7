// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/RulesPage.h"

#include <filesystem>
#include <system_error>

namespace imbrica {

// Returns the first candidate that is a regular file, or else a fixed path that is not checked.
std::string RulesPagePath() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // A program at /opt/x/bin/tool looks for /opt/x/share/doc/imbrica/rules.md.
        const fs::path installed =
            (program.parent_path() / "../share/doc/imbrica/rules.md").lexically_normal();
        if (fs::is_regular_file(installed, ec)) {
            return installed.string();
        }
    }
    const fs::path source = IMBRICA_SOURCE_DOCS "/rules.md";
    if (fs::is_regular_file(source, ec)) {
        return source.string();
    }
    return "/usr/share/doc/imbrica/rules.md";
}

}  // namespace imbrica
