// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <CLI/CLI.hpp>

#include <array>
#include <string>
#include <vector>

#include "vexel/PickedRows.h"

namespace imbrica::cli {

// One "--row K:CENTRE:WIDTH": attribute row K (as the window's "New vexel" rows), its centre
// and width, each in its declared range.
struct RowArgument {
    int row = 0;
    int32_t centre = 0;
    int32_t width = 0;
};

// Parses "K:CENTRE:WIDTH"; an empty string, or why it is not valid ("row 3 centre must be 0 to
// 255, got 256").
std::string ParseRow(const std::string& text, RowArgument& row);

// What --row does, with the declared ranges of the row, its centre and its width.
std::string RowOptionHelp();

// Registers a repeatable --row option that fills rows.
CLI::Option* AddRowOption(CLI::App& command, std::vector<std::string>& rows,
                          const std::string& description = RowOptionHelp());

// The picked rows as the window's check boxes, centres and widths would give them: rows not
// named are not picked; a row named twice is a usage error (UsageError).
PickedRows ToPickedRows(const std::vector<std::string>& rows);

}  // namespace imbrica::cli
