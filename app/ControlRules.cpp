// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ControlRules.h"

#include <algorithm>

#include "app/ControlIds.h"
#include "app/DialogTemplate.h"

namespace imbrica {

namespace {

using S = const WindowState&;

// The functions from here on share one signature so that the rule tables can hold them as plain
// pointers. The second parameter is the rule's arg; those that leave it unnamed give the same
// answer for every control.
bool Always(S, int) {
    return true;
}
bool Ready(S s, int) {
    return s.ready;
}
bool Loaded(S s, int) {
    return s.loaded;
}
bool HasFrame(S s, int) {
    return s.hasFrame;
}
// A frame alone is not enough: frameCommands can be off while a frame is shown. ChangeFrame()
// turns both on.
bool FrameCommands(S s, int) {
    return s.hasFrame && s.frameCommands;
}

// The colour models are usable from the start of a "Create table" on the frame shown, each
// radio button once its slot is made; "New vexel" once all of them are.
bool ColourModels(S s, int) {
    return s.tableStarted;
}
// Slots count from 1 and open in order: with slotsMade at 4, slots 1 to 4 are usable and 5 to 9
// are not.
bool ColourModelMade(S s, int slot) {
    return s.slotsMade >= slot;
}
bool TableFresh(S s, int) {
    return s.tableFresh;
}

bool ColourFrameShown(S s, int) {
    return s.view == ViewKind::ColourFrame;
}
// The slot must match as well as the view, so at most one of the nine colour model buttons is
// checked.
bool AttributeShown(S s, int slot) {
    return s.view == ViewKind::Attribute && s.slot == slot;
}
bool NewVexelShown(S s, int) {
    return s.view == ViewKind::NewVexel;
}

// "Vexel" is left in the new vexel view.
bool VexelUsable(S s, int) {
    return s.hasFrame && s.view != ViewKind::NewVexel;
}
bool Mosaic(S s, int) {
    return s.mosaic;
}
bool AggregateUsable(S s, int) {
    return s.hasFrame && s.aggregatesOpen;
}
// Until the window is ready no aggregate shows as chosen, whatever the state holds.
bool AggregateChosen(S s, int aggregate) {
    return s.ready && s.aggregate == aggregate;
}

// The approximations belong to the mosaic of an attribute image; "All shifts" to one of them.
bool AttributeMosaic(S s, int) {
    return s.view == ViewKind::Attribute && s.mosaic;
}
// The arg is the enumerator stored as an int by BuildControlRules(). No radio button has a rule
// for None, so after LeaveApproximation() none of the three is chosen.
bool ApproximationChosen(S s, int choice) {
    return s.approximation == ApproximationChoice(choice);
}
bool InApproximation(S s, int) {
    return s.InApproximation();
}
bool AllShifts(S s, int) {
    return s.allShifts;
}

// Rows count from 1 but picked is indexed from 0: row 3 reads picked[2]. A row of 0 would wrap to
// a huge index, so only rows from 1 may be passed.
bool RowPicked(S s, int row) {
    return s.picked[size_t(row - 1)];
}
// A row's sliders and edits need the new vexel view and the row's check box ticked; the check box
// itself needs only the view.
bool RowUsable(S s, int row) {
    return NewVexelShown(s, 0) && RowPicked(s, row);
}
bool NewModeChosen(S s, int mode) {
    return s.ready && s.newMode == NewVexelMode(mode);
}
bool KMeans(S s, int) {
    return s.kmeans;
}
bool Entropy(S s, int) {
    return s.entropy;
}

// Each rule is the control's id, the arg given to both functions, the enabled function and the
// checked function, null where the panel must leave the check state alone.
std::vector<ControlRule> BuildControlRules() {
    std::vector<ControlRule> rules = {
        {kImageArea, 0, Always, nullptr},
        {kLoadImage, 0, Ready, nullptr},
        {kReloadImage, 0, Loaded, nullptr},
        {kCreateTable, 0, FrameCommands, nullptr},
        {kDouble, 0, FrameCommands, nullptr},
        {kRgbImage, 0, Loaded, ColourFrameShown},
        {kColourModelsGroup, 0, ColourModels, nullptr},
    };
    // The position in this list decides the slot: kHsiHue is slot 1, kHslHue slot 4 and kValue
    // slot 9. Reordering it would tie buttons to other slots.
    const int colourModels[] = {kHsiHue,    kHsiSaturation, kIntensity,     kHslHue, kHslSaturation,
                                kLightness, kHsvHue,        kHsvSaturation, kValue};
    for (int slot = 1; slot <= 9; ++slot) {
        rules.push_back({colourModels[slot - 1], slot, ColourModelMade, AttributeShown});
    }
    rules.push_back({kNewVexel, 0, TableFresh, NewVexelShown});

    // The vexel controls.
    for (int id : {kVexelGroup, kBlockHeightSlider, kBlockHeightEdit, kBlockWidthSlider,
                   kBlockWidthEdit, kShiftYSlider, kShiftYEdit, kShiftXSlider, kShiftXEdit,
                   kShiftGroup, kSizeGroup, kNewVexelGroup}) {
        rules.push_back({id, 0, HasFrame, nullptr});
    }
    rules.push_back({kVexel, 0, VexelUsable, Mosaic});
    rules.push_back({kAverageRadio, kAverage, AggregateUsable, AggregateChosen});
    rules.push_back({kMinRadio, kMin, AggregateUsable, AggregateChosen});
    rules.push_back({kMaxRadio, kMax, AggregateUsable, AggregateChosen});
    rules.push_back({kMedianRadio, kMedian, AggregateUsable, AggregateChosen});

    // The approximation controls.
    for (int id : {kApproximationGroup, kThresholdLabel, kThresholdEdit, kThresholdSlider}) {
        rules.push_back({id, 0, AttributeMosaic, nullptr});
    }
    rules.push_back(
        {kUpperRadio, int(ApproximationChoice::Upper), AttributeMosaic, ApproximationChosen});
    rules.push_back(
        {kLowerRadio, int(ApproximationChoice::Lower), AttributeMosaic, ApproximationChosen});
    rules.push_back(
        {kBorderRadio, int(ApproximationChoice::Border), AttributeMosaic, ApproximationChosen});
    // Asks for an approximation already chosen, where the three radio buttons above need only the
    // mosaic of an attribute image.
    rules.push_back({kAllShifts, 0, InApproximation, AllShifts});

    // The new vexel controls.
    for (int row = 1; row <= kAttributeRowCount; ++row) {
        const AttributeRowIds& ids = AttributeRow(row);
        // The row number travels as the arg, so the same two functions serve every row.
        rules.push_back({ids.checkBox, row, NewVexelShown, RowPicked});
        for (int id : {ids.centreSlider, ids.centreEdit, ids.widthSlider, ids.widthEdit}) {
            rules.push_back({id, row, RowUsable, nullptr});
        }
    }
    rules.push_back({kBinsSlider, 0, NewVexelShown, nullptr});
    rules.push_back({kBinsEdit, 0, NewVexelShown, nullptr});
    rules.push_back({kNewUpper, int(NewVexelMode::Upper), NewVexelShown, NewModeChosen});
    rules.push_back({kNewLower, int(NewVexelMode::Lower), NewVexelShown, NewModeChosen});
    rules.push_back({kDecision, int(NewVexelMode::Decision), NewVexelShown, NewModeChosen});
    rules.push_back({kSaveTable, 0, NewVexelShown, nullptr});
    rules.push_back({kKMeansBins, 0, NewVexelShown, KMeans});
    rules.push_back({kEntropy, 0, NewVexelShown, Entropy});
    return rules;
}

bool RecentToOpen(S s, int) {
    return s.ready && s.recentFiles;
}
bool Croppable(S s, int) {
    return s.croppable;
}
bool Selecting(S s, int) {
    return s.selecting;
}
bool ClipLoaded(S s, int) {
    return s.clip;
}
// Guards both the previous and the first frame entries; ClipBeforeLast() does the same for next
// and last.
bool ClipPastFirst(S s, int) {
    return s.clip && !s.firstFrame;
}
bool ClipBeforeLast(S s, int) {
    return s.clip && !s.lastFrame;
}
bool ZoomInRoom(S s, int) {
    return s.hasFrame && s.zoomInRoom;
}
bool ZoomOutRoom(S s, int) {
    return s.hasFrame && s.zoomOutRoom;
}
bool GridDrawn(S s, int) {
    return s.blockGrid;
}
// The four place functions compare one number with 0 to 3, so no two of the menu's place entries
// are checked together.
bool ControlsAtTop(S s, int) {
    return s.controlPlace == 0;
}
bool ControlsAtLeft(S s, int) {
    return s.controlPlace == 1;
}
bool ControlsAtRight(S s, int) {
    return s.controlPlace == 2;
}
bool ControlsFloating(S s, int) {
    return s.controlPlace == 3;
}
// The curves of the measures belong to an approximation of an attribute image.
bool Curves(S s, int) {
    // Slot 0 stands for no attribute image; ChangeFrame() sets it with the colour frame view.
    return s.InApproximation() && s.slot != 0;
}

}  // namespace

// The table is built on the first call and kept until the program ends, so references to it and
// pointers from FindControlRule() stay valid.
const std::vector<ControlRule>& ControlRules() {
    static const std::vector<ControlRule> rules = BuildControlRules();
    return rules;
}

// Returns the first rule with this id, or null when there is none; callers that dereference it at
// once must know the id has a rule.
const ControlRule* FindControlRule(int id) {
    const std::vector<ControlRule>& rules = ControlRules();
    const auto found =
        std::find_if(rules.begin(), rules.end(), [id](const ControlRule& r) { return r.id == id; });
    return found == rules.end() ? nullptr : &*found;
}

const std::vector<EntryRule>& EntryRules() {
    using E = MenuEntry;
    // FindEntryRule() uses the entry's enum value as an index here, so the rows must stand in the
    // order of MenuEntry, without gaps. A row added or moved on one side only would give entries
    // the wrong rule.
    static const std::vector<EntryRule> rules = {
        {E::Open, Ready, nullptr},
        {E::OpenRecent, RecentToOpen, nullptr},
        {E::Reload, Loaded, nullptr},
        {E::SaveTable, NewVexelShown, nullptr},
        {E::SaveViewAs, Loaded, nullptr},
        {E::CreateTable, FrameCommands, nullptr},
        {E::Enlarge, FrameCommands, nullptr},
        {E::Crop, Croppable, nullptr},
        {E::DiscardSelection, Selecting, nullptr},
        {E::PreviousFrame, ClipPastFirst, nullptr},
        {E::NextFrame, ClipBeforeLast, nullptr},
        {E::FirstFrame, ClipPastFirst, nullptr},
        {E::LastFrame, ClipBeforeLast, nullptr},
        {E::GoToFrame, ClipLoaded, nullptr},
        {E::PlayPause, ClipLoaded, nullptr},
        {E::ZoomFit, HasFrame, nullptr},
        {E::ZoomActual, HasFrame, nullptr},
        {E::ZoomIn, ZoomInRoom, nullptr},
        {E::ZoomOut, ZoomOutRoom, nullptr},
        {E::BlockGrid, Always, GridDrawn},
        {E::GoToBestThreshold, Curves, nullptr},
        {E::SaveCurve, Curves, nullptr},
        {E::ControlsAtTop, Always, ControlsAtTop},
        {E::ControlsAtLeft, Always, ControlsAtLeft},
        {E::ControlsAtRight, Always, ControlsAtRight},
        {E::ControlsFloating, Always, ControlsFloating},
    };
    return rules;
}

const EntryRule& FindEntryRule(MenuEntry entry) {
    // No search and no range check: the entry must have a row in the table.
    return EntryRules()[size_t(entry)];
}

// Both go together: all shifts has a meaning only within an approximation.
void LeaveApproximation(WindowState& state) {
    state.approximation = ApproximationChoice::None;
    state.allShifts = false;
}

// Puts the state at a newly shown frame: the plain colour frame, with no table begun. With
// slotsMade at 0 and tableFresh off, the nine colour model buttons and "New vexel" are disabled
// until a table is made again. The chosen aggregate, the picked rows and the new vexel mode are
// not touched, so they carry over to the next frame.
void ChangeFrame(WindowState& state) {
    state.tableStarted = false;
    state.slotsMade = 0;
    state.tableFresh = false;
    state.hasFrame = true;
    state.view = ViewKind::ColourFrame;
    state.slot = 0;
    state.mosaic = false;
    state.frameCommands = true;
    state.aggregatesOpen = true;
    LeaveApproximation(state);
}

}  // namespace imbrica
