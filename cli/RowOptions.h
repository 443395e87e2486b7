// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <CLI/CLI.hpp>

#include <array>
#include <string>
#include <vector>

#include "vexel/ValueRange.h"

namespace imbrica::cli {

// One "--row K:CENTRE:WIDTH": attribute row K (1 to 9, as the window's "New vexel" rows),
// centre 0 to 255, width 0 to 128.
struct RowArgument {
    int row = 0;
    int32_t centre = 0;
    int32_t width = 0;
};

// Parses "K:CENTRE:WIDTH"; an empty string, or why it is not valid.
std::string ParseRow(const std::string& text, RowArgument& row);

// Registers a repeatable --row option that fills rows.
CLI::Option* AddRowOption(CLI::App& command, std::vector<std::string>& rows,
                          const std::string& description =
                              "pick attribute row K (1 to 9) with a range centre (0 to 255) and "
                              "width (0 to 128), a half-width: an even width W holds "
                              "CENTRE-W+1..CENTRE+W-1, an odd one CENTRE-W..CENTRE+W-1 "
                              "(100:1 holds 99 and 100); repeatable");

// The picked rows as the window's check boxes, centres and widths would give them: rows not
// named are not picked; a row named twice is a usage error (UsageError).
struct PickedRows {
    std::array<bool, kAttributeRowCount> picked{};
    std::array<int32_t, kAttributeRowCount> centre{};
    std::array<int32_t, kAttributeRowCount> width{};
};
PickedRows ToPickedRows(const std::vector<std::string>& rows);

}  // namespace imbrica::cli
