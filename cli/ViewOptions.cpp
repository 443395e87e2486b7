// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ViewOptions.h"

#include "cli/Command.h"
#include "cli/RowOptions.h"
#include "colour/AttributeSlots.h"
#include "vexel/ParameterLimits.h"

namespace imbrica::cli {

void AddBlockOptions(CLI::App& command, RenderOptions& o, bool withThreshold) {
    command
        .add_option("--block-height", o.blockHeight,
                    "rows per block; the grid never covers the last row and column (a 4 x 4 "
                    "picture with 2 x 2 blocks uses 4 of its 16 pixels)")
        ->check(CLI::Range(kBlockSizeLimit.low, kBlockSizeLimit.high))
        ->capture_default_str();
    command.add_option("--block-width", o.blockWidth, "columns per block")
        ->check(CLI::Range(kBlockSizeLimit.low, kBlockSizeLimit.high))
        ->capture_default_str();
    command.add_option("--shift-y", o.shiftY, "top row of the first blocks (0 to height - 1)")
        ->check(CLI::Range(0, kMaxBlockSize - 1))
        ->capture_default_str();
    command.add_option("--shift-x", o.shiftX, "left column of the first blocks (0 to width - 1)")
        ->check(CLI::Range(0, kMaxBlockSize - 1))
        ->capture_default_str();
    if (withThreshold) {
        command
            .add_option("--threshold", o.threshold,
                        "approximation threshold: a pixel below it is dark, one equal to it is "
                        "not")
            ->check(CLI::Range(kThresholdLimit.low, kThresholdLimit.high))
            ->capture_default_str();
    }
    command.add_flag("--all-shifts", o.allShifts,
                     "unite the approximation's white pixels over all shifts: lower and upper "
                     "become intersections over the shifts, and pixels outside every block are "
                     "black");
}

void AddNewVexelOptions(CLI::App& command, RenderOptions& o, bool withEntropy) {
    AddRowOption(command, o.rows);
    command.add_option("--bins", o.bins, "fixed bin width, or the number of K-means bins")
        ->check(CLI::Range(kBinsLimit.low, kBinsLimit.high))
        ->capture_default_str();
    command.add_option("--snap", o.snap, "snap the new vexel's ranges to bins")
        ->check(CLI::IsMember({"decision", "upper", "lower"}))
        ->capture_default_str();
    command.add_flag("--kmeans", o.kmeans, "bins found by K-means instead of fixed bins");
    if (withEntropy) {
        command.add_flag("--entropy", o.entropy, "replace the new vexel by its entropy image");
    }
}

void AddSourceOption(CLI::App& command, std::string& source, bool orRgb) {
    command.add_option("--source", source,
                       std::string(orRgb ? "rgb, or " : "") + "attribute slot 1..9 or its name (" +
                           AttributeSlotNames() + ")");
}

std::string AttributeSlotNames() {
    std::string names;
    for (const AttributeSlotInfo& info : kAttributeSlotInfo) {
        names += (names.empty() ? "" : ", ") + std::string(info.cliName);
    }
    return names;
}

void CheckShifts(const RenderOptions& options) {
    if (options.shiftY >= options.blockHeight) {
        throw UsageError{"--shift-y: must be below --block-height (" +
                         std::to_string(options.blockHeight) + ")"};
    }
    if (options.shiftX >= options.blockWidth) {
        throw UsageError{"--shift-x: must be below --block-width (" +
                         std::to_string(options.blockWidth) + ")"};
    }
}

int RequireAttributeSlot(const RenderOptions& options, const std::string& neededBy) {
    if (options.source.empty()) {
        throw UsageError{neededBy + ": needs --source, a slot 1..9 or its name"};
    }
    const int slot = AttributeSlotFromName(options.source);
    if (slot == 0) {
        throw UsageError{"--source " + options.source + ": not an attribute slot (1..9, " +
                         AttributeSlotNames() + ")"};
    }
    return slot;
}

}  // namespace imbrica::cli
