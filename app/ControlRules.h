// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vexel/ValueRange.h"
#include "vexel/VexelRequest.h"

namespace imbrica {

// What the image area shows: the colour frame (alone or as its mosaic), an attribute image
// (alone, as its mosaic or one of its approximations), or the new vexel.
enum class ViewKind { None, ColourFrame, Attribute, NewVexel };

// The approximation of the "Upper/Lower approximation" group that is chosen, if any.
enum class ApproximationChoice { None, Upper, Lower, Border };

// Everything the main window's control rules read: the window's state as one value. The
// handlers change it and the window then gives every control and menu entry the enabled and
// checked state the rules make of it.
struct WindowState {
    // The frame source exists, so a file can be loaded; false only after it could not be made.
    bool ready = false;
    // A frame was loaded; it stays loaded through every later failure.
    bool loaded = false;
    // A frame is shown (every frame change brings one).
    bool hasFrame = false;
    // "Create table" started on the frame shown, made this many of the nine attribute slots,
    // and finished on it ("table fresh"). Every frame change resets all three.
    bool tableStarted = false;
    int slotsMade = 0;
    bool tableFresh = false;

    ViewKind view = ViewKind::None;
    int slot = 0;         // 1 to 9 in the attribute views
    bool mosaic = false;  // "Vexel": the mosaic of what the view shows
    // "Create table" and "x 2": on in the colour-frame views, off in the attribute views and
    // kept from the view the new vexel was entered from.
    bool frameCommands = false;
    int32_t aggregate = kAverage;
    // The aggregates can be chosen: every view of a frame and "Vexel" open them, an
    // approximation and the new vexel close them.
    bool aggregatesOpen = false;
    ApproximationChoice approximation = ApproximationChoice::None;
    bool allShifts = false;

    NewVexelMode newMode = NewVexelMode::Decision;
    bool kmeans = false;
    bool entropy = false;
    std::array<bool, kAttributeRowCount> picked{};  // the rows' check boxes

    // The selection: a rectangle shown that the frame can be cropped to, and one being drawn
    // or shown at all.
    bool croppable = false;
    bool selecting = false;
    // Files to reopen in File > Open Recent.
    bool recentFiles = false;
    // The zoom has room to grow and to shrink; the block grid is drawn.
    bool zoomInRoom = false;
    bool zoomOutRoom = false;
    bool blockGrid = false;
    // A clip is loaded, and its shown frame is the first or the last one.
    bool clip = false;
    bool firstFrame = false;
    bool lastFrame = false;
    // Where the control panel is: 0 at the top, 1 left, 2 right, 3 floating.
    int controlPlace = 0;

    bool operator==(const WindowState&) const = default;

    bool InApproximation() const {
        return view == ViewKind::Attribute && mosaic && approximation != ApproximationChoice::None;
    }
};

// A rule of the state: `arg` is what the rule's control stands for (a slot, an aggregate, a
// row, an approximation), 0 when nothing.
using StateRule = bool (*)(const WindowState& state, int arg);

// The rule of one control of the main window, by its id: whether it is enabled and, for a
// button that can be checked, whether it is checked (null: it has no check state).
struct ControlRule {
    int id;
    int arg;
    StateRule enabled;
    StateRule checked;
};

// Every control of the main window that has a rule, in template order of the groups.
const std::vector<ControlRule>& ControlRules();
// The rule of control `id`, null when it has none.
const ControlRule* FindControlRule(int id);

// The menu entries whose state does not follow a control of the same id.
enum class MenuEntry {
    Open,
    OpenRecent,
    Reload,
    SaveTable,
    SaveViewAs,
    CreateTable,
    Enlarge,
    Crop,
    DiscardSelection,
    PreviousFrame,
    NextFrame,
    FirstFrame,
    LastFrame,
    GoToFrame,
    PlayPause,
    ZoomFit,
    ZoomActual,
    ZoomIn,
    ZoomOut,
    BlockGrid,
    GoToBestThreshold,
    SaveCurve,
    // View > Controls: where the panel is.
    ControlsAtTop,
    ControlsAtLeft,
    ControlsAtRight,
    ControlsFloating,
};

struct EntryRule {
    MenuEntry entry;
    StateRule enabled;
    StateRule checked;
};

const std::vector<EntryRule>& EntryRules();
const EntryRule& FindEntryRule(MenuEntry entry);

// The state after a frame change (load, reload, "x 2", crop, a clip frame of another size):
// the colour frame on view, no attribute images for it, no approximation.
void ChangeFrame(WindowState& state);
// A view change leaves any approximation.
void LeaveApproximation(WindowState& state);

}  // namespace imbrica
