// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RowOptions.h"

#include <charconv>

#include "cli/Command.h"
#include "vexel/ParameterLimits.h"

namespace imbrica::cli {

// The numbers go into a local array first, and row is assigned only after every check has passed,
// so a refused text leaves the caller's row as it was.
std::string ParseRow(const std::string& text, RowArgument& row) {
    int values[3];
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        auto [next, ec] = std::from_chars(p, end, values[i]);
        // The first two numbers have to stop at a colon and the third at the end of the text:
        // "3:128:20" passes, "3:128" fails at the second number. Testing next against end first
        // keeps the colon test from reading past the text.
        if (ec != std::errc() || (i < 2 && (next == end || *next != ':')) ||
            (i == 2 && next != end)) {
            return "expected K:CENTRE:WIDTH";
        }
        p = next + 1;
    }
    const auto outside = [](const char* what, ParameterLimit limit) {
        return std::string(what) + " must be " + std::to_string(limit.low) + " to " +
               std::to_string(limit.high);
    };
    if (!kAttributeRowLimit.Holds(values[0])) {
        return outside("row K", kAttributeRowLimit);
    }
    if (!kCentreLimit.Holds(values[1])) {
        return outside("CENTRE", kCentreLimit);
    }
    if (!kRowWidthLimit.Holds(values[2])) {
        return outside("WIDTH", kRowWidthLimit);
    }
    row = {values[0], values[1], values[2]};
    return {};
}

CLI::Option* AddRowOption(CLI::App& command, std::vector<std::string>& rows,
                          const std::string& description) {
    // Without allow_extra_args(false) a vector option would go on taking the words after it, INPUT
    // included; this way each --row takes one value.
    return command.add_option("--row", rows, description)
        ->type_name("K:CENTRE:WIDTH")
        ->allow_extra_args(false)
        ->check([](const std::string& text) {
            RowArgument row;
            return ParseRow(text, row);
        });
}

PickedRows ToPickedRows(const std::vector<std::string>& rows) {
    PickedRows picked;
    for (const std::string& text : rows) {
        RowArgument row;
        // Text that does not parse is skipped without a message; for options registered by
        // AddRowOption the check has already refused it.
        if (ParseRow(text, row).empty()) {
            if (picked.picked[row.row - 1]) {
                throw UsageError{"--row " + text + ": row " + std::to_string(row.row) +
                                 " is picked twice"};
            }
            // Rows count from 1 and the arrays from 0, so "3:128:20" fills index 2. ParseRow's
            // limit on K keeps the index in range.
            picked.picked[row.row - 1] = true;
            picked.centre[row.row - 1] = row.centre;
            picked.width[row.row - 1] = row.width;
        }
    }
    return picked;
}

}  // namespace imbrica::cli
