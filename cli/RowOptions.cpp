// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RowOptions.h"

#include <charconv>

#include "cli/Command.h"
#include "vexel/ParameterLimits.h"

namespace imbrica::cli {

// Parses, checks and collects the --row options. Each text passes through ParseRow twice: as the
// option's check, where only the refusal counts, and again in ToPickedRows, which fills the
// arrays. A row named twice can be noticed only in that second pass, because the check sees one
// text at a time.
std::string ParseRow(const std::string& text, RowArgument& row) {
    int values[3];
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        auto [next, ec] = std::from_chars(p, end, values[i]);
        // The first two numbers must be followed by a colon and the third must end the text:
        // "3:100:5" gives 3, 100 and 5, while "3:100" fails at the second number. Testing next ==
        // end first keeps *next within the text.
        if (ec != std::errc() || (i < 2 && (next == end || *next != ':')) ||
            (i == 2 && next != end)) {
            return "expected K:CENTRE:WIDTH";
        }
        p = next + 1;
    }
    if (!kAttributeRow.limit.Holds(values[0])) {
        return OutOfRangeText(kAttributeRow, values[0]);
    }
    const std::string label = "row " + std::to_string(values[0]) + " ";
    if (!kRowCentre.limit.Holds(values[1])) {
        return OutOfRangeText(label + kRowCentre.name, kRowCentre.limit, values[1]);
    }
    if (!kRowWidth.limit.Holds(values[2])) {
        return OutOfRangeText(label + kRowWidth.name, kRowWidth.limit, values[2]);
    }
    // Assigned only after all three ranges hold, so a refusal leaves the caller's row as it was.
    row = {values[0], values[1], values[2]};
    return {};
}

std::string RowOptionHelp() {
    return "pick attribute row K (" + RangeText(kAttributeRow.limit) + ") with a range centre (" +
           RangeText(kRowCentre.limit) + ") and width (" + RangeText(kRowWidth.limit) +
           "), a half-width: an even width W holds CENTRE-W+1..CENTRE+W-1, an odd one "
           "CENTRE-W..CENTRE+W-1 (100:1 holds 99 and 100); repeatable";
}

CLI::Option* AddRowOption(CLI::App& command, std::vector<std::string>& rows,
                          const std::string& description) {
    // A vector option could take several values after one --row; without extra arguments each
    // --row takes one, so a following INPUT is not swallowed.
    return command.add_option(kAttributeRow.option, rows, description)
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
        if (ParseRow(text, row).empty()) {
            // Rows count from 1 and the arrays from 0, so "3:100:5" fills index 2.
            if (picked.picked[row.row - 1]) {
                throw UsageError{"--row " + text + ": row " + std::to_string(row.row) +
                                 " is picked twice"};
            }
            picked.picked[row.row - 1] = true;
            picked.centre[row.row - 1] = row.centre;
            picked.width[row.row - 1] = row.width;
        }
    }
    return picked;
}

}  // namespace imbrica::cli
