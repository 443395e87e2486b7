// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "cli/RenderOptions.h"

namespace imbrica::cli {

// The block grid and threshold options (--block-height, --block-width, --shift-y, --shift-x,
// --threshold, --all-shifts), shared by every command that lays the grid; without --threshold
// for a command that takes every threshold.
void AddBlockOptions(CLI::App& command, RenderOptions& options, bool withThreshold = true);

// The new vexel's options (--row, --bins, --snap, --kmeans), and --entropy when asked.
void AddNewVexelOptions(CLI::App& command, RenderOptions& options, bool withEntropy);

// --source: an attribute slot 1..9 or its name, or with `orRgb` also "rgb", the frame itself.
void AddSourceOption(CLI::App& command, std::string& source, bool orRgb);

// Throws UsageError when a shift is not below its block size.
void CheckShifts(const RenderOptions& options);

// The attribute slot (1 to 9) that --source names; throws UsageError, saying what needs it,
// when --source is missing or names no slot.
int RequireAttributeSlot(const RenderOptions& options, const std::string& neededBy);

// The attribute slot (1 to 9) that a given --source names; throws UsageError when it names
// none, saying what it is not (with `orRgb`, where "rgb" names the frame, not rgb either).
int SourceSlot(const std::string& source, bool orRgb);

}  // namespace imbrica::cli
