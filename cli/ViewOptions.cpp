// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ViewOptions.h"

#include "cli/Command.h"
#include "cli/ParameterOptions.h"
#include "cli/RowOptions.h"
#include "colour/AttributeSlots.h"

namespace imbrica::cli {

// Binds command-line options to the fields of a RenderOptions, and checks the values that one
// option alone cannot settle. The Add functions run before parsing: they hand out references to
// the caller's fields, so these must outlive the parse, and the default shown in the help is what
// the field holds at that moment. CheckShifts, RequireAttributeSlot and SourceSlot read the filled
// fields afterwards and report bad input as UsageError.
void AddBlockOptions(CLI::App& command, RenderOptions& o, bool withThreshold) {
    AddParameterOption(command, kBlockHeight, o.blockHeight)->capture_default_str();
    AddParameterOption(command, kBlockWidth, o.blockWidth)->capture_default_str();
    AddParameterOption(command, kShiftY, o.shiftY)->capture_default_str();
    AddParameterOption(command, kShiftX, o.shiftX)->capture_default_str();
    if (withThreshold) {
        AddParameterOption(command, kThreshold, o.threshold)->capture_default_str();
    }
    AddFlagOption(command, kAllShiftsFlag, o.allShifts);
}

void AddNewVexelOptions(CLI::App& command, RenderOptions& o, bool withEntropy) {
    AddRowOption(command, o.rows);
    AddParameterOption(command, kBins, o.bins)->capture_default_str();
    AddChoiceOption(command, kSnap, o.snap)->capture_default_str();
    AddFlagOption(command, kKMeansFlag, o.kmeans);
    if (withEntropy) {
        AddFlagOption(command, kEntropyFlag, o.entropy);
    }
}

void AddSourceOption(CLI::App& command, std::string& source, bool orRgb) {
    // The text is stored as typed; a wrong name is found only when SourceSlot looks it up.
    command.add_option("--source", source,
                       std::string(orRgb ? "rgb, or " : "") + "attribute slot 1..9 or its name (" +
                           AttributeSlotNames() + ")");
}

// The limit comes from the other option of the pair, so this must wait until both are parsed: a
// shift of 4 passes with block size 5 and throws with 4.
void CheckShifts(const RenderOptions& options) {
    const auto check = [](const Parameter& shift, int32_t value, int32_t blockSize) {
        const ParameterLimit limit = ShiftLimit(blockSize);
        if (!limit.Holds(value)) {
            throw UsageError{std::string(shift.option) + ": " +
                             OutOfRangeText(shift.name, limit, value)};
        }
    };
    check(kShiftY, options.shiftY, options.blockHeight);
    check(kShiftX, options.shiftX, options.blockWidth);
}

int RequireAttributeSlot(const RenderOptions& options, const std::string& neededBy) {
    if (options.source.empty()) {
        throw UsageError{neededBy + ": needs --source, a slot 1..9 or its name"};
    }
    // The frame is no choice here, so "rgb" is refused like any unknown name.
    return SourceSlot(options.source, false);
}

// `orRgb` changes only the wording of the refusal. A caller that accepts "rgb" must handle it
// before calling, since here it throws too.
int SourceSlot(const std::string& source, bool orRgb) {
    const int slot = AttributeSlotFromName(source);
    if (slot == 0) {
        throw UsageError{"--source " + source + ": " + NotAnAttributeSlotText(orRgb)};
    }
    return slot;
}

}  // namespace imbrica::cli
