#include "cli/RowOptions.h"

#include <charconv>

namespace imbrica::cli {

std::string ParseRow(const std::string& text, RowArgument& row) {
    int values[3];
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        auto [next, ec] = std::from_chars(p, end, values[i]);
        if (ec != std::errc() || (i < 2 && (next == end || *next != ':')) ||
            (i == 2 && next != end)) {
            return "expected K:CENTRE:WIDTH";
        }
        p = next + 1;
    }
    if (values[0] < 1 || values[0] > 9) {
        return "row K must be 1 to 9";
    }
    if (values[1] < 0 || values[1] > 255) {
        return "CENTRE must be 0 to 255";
    }
    if (values[2] < 0 || values[2] > 128) {
        return "WIDTH must be 0 to 128";
    }
    row = {values[0], values[1], values[2]};
    return {};
}

CLI::Option* AddRowOption(CLI::App& command, std::vector<std::string>& rows,
                          const std::string& description) {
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
        if (ParseRow(text, row).empty()) {
            picked.picked[row.row - 1] = true;
            picked.centre[row.row - 1] = row.centre;
            picked.width[row.row - 1] = row.width;
        }
    }
    return picked;
}

}  // namespace imbrica::cli
