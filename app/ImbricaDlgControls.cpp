// SPDX-License-Identifier: GPL-3.0-or-later
// The window's state and the one function that gives every control and menu entry the enabled
// and checked state the control rules (ControlRules.cpp) make of it, and the view radio buttons.
#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QSlider>
#include <array>
#include <utility>

#include "app/ControlDock.h"
#include "app/ControlIds.h"
#include "app/ControlRules.h"
#include "app/DialogTemplate.h"
#include "app/ImbricaDlg.h"

namespace imbrica {

namespace {

// The colour-model radio buttons in slot order: HSI hue, saturation, intensity; HSL hue,
// saturation, lightness; HSV hue, saturation, value.
constexpr std::array<int, kAttributeSlotCount> kColourModelRadios = {
    kHsiHue,    kHsiSaturation, kIntensity,     kHslHue, kHslSaturation,
    kLightness, kHsvHue,        kHsvSaturation, kValue};

// The menu entries that stand for a push button: each is on exactly when its button is, and
// choosing it clicks the button.
constexpr std::pair<QAction * MenuActions::*, int> kButtonEntries[] = {
    {&MenuActions::open, kLoadImage},      {&MenuActions::reload, kReloadImage},
    {&MenuActions::saveTable, kSaveTable}, {&MenuActions::createTable, kCreateTable},
    {&MenuActions::enlarge, kDouble},
};

void ApplyEntry(QAction* action, MenuEntry entry, const WindowState& state) {
    if (!action) {
        return;
    }
    const EntryRule& rule = FindEntryRule(entry);
    action->setEnabled(rule.enabled(state, 0));
    if (rule.checked) {
        action->setChecked(rule.checked(state, 0));
    }
}

}  // namespace

int ColourModelRadio(int slot) {
    return kColourModelRadios[slot - 1];
}

void CImbricaDlg::ReadHeldState() {
    m_state.croppable = m_selection.Crop().has_value();
    m_state.selecting = m_selection.Active();
    m_state.recentFiles = m_actions.openRecent && !m_actions.openRecent->isEmpty();
    m_state.zoomInRoom = ZoomLevel() < kMaxZoom;
    m_state.zoomOutRoom = kMinZoom < ZoomLevel();
    m_state.blockGrid = m_display.BlockGridShown();
    m_state.clip = IsClip();
    m_state.firstFrame = m_nFrameIndex <= 0;
    m_state.lastFrame = m_bFrameCountExact && m_nFrameIndex + 1 >= m_nFrameCount;
    m_state.controlPlace = m_pControlDock ? int(m_pControlDock->Place()) : 0;
}

void CImbricaDlg::UpdateControls() {
    if (!m_pPanel) {
        return;
    }
    // Disabling the control that holds the focus moves the focus, and an edit that loses it
    // may run its handler, which updates the controls again: that runs after this one.
    if (m_bUpdatingControls) {
        m_bControlsDirty = true;
        return;
    }
    m_bUpdatingControls = true;
    do {
        m_bControlsDirty = false;
        ReadHeldState();
        // The controls show the state they were last given until it changes (a pointer move
        // changes nothing but the selection, most of the time not even that).
        if (m_appliedState == m_state) {
            break;
        }
        const WindowState state = m_state;
        m_appliedState = state;
        m_pPanel->ApplyRules(state);
        // The View menu's choices follow the rules of their buttons.
        for (const auto& [id, action] : m_choiceActions) {
            const ControlRule& rule = *FindControlRule(id);
            action->setEnabled(rule.enabled(state, rule.arg));
            action->setChecked(rule.checked(state, rule.arg));
        }
        ApplyEntry(m_actions.open, MenuEntry::Open, state);
        if (m_actions.openRecent) {
            m_actions.openRecent->setEnabled(
                FindEntryRule(MenuEntry::OpenRecent).enabled(state, 0));
        }
        ApplyEntry(m_actions.reload, MenuEntry::Reload, state);
        ApplyEntry(m_actions.saveTable, MenuEntry::SaveTable, state);
        ApplyEntry(m_actions.saveViewAs, MenuEntry::SaveViewAs, state);
        ApplyEntry(m_actions.createTable, MenuEntry::CreateTable, state);
        ApplyEntry(m_actions.enlarge, MenuEntry::Enlarge, state);
        ApplyEntry(m_actions.crop, MenuEntry::Crop, state);
        ApplyEntry(m_actions.discardSelection, MenuEntry::DiscardSelection, state);
        ApplyEntry(m_actions.previousFrame, MenuEntry::PreviousFrame, state);
        ApplyEntry(m_actions.nextFrame, MenuEntry::NextFrame, state);
        ApplyEntry(m_actions.firstFrame, MenuEntry::FirstFrame, state);
        ApplyEntry(m_actions.lastFrame, MenuEntry::LastFrame, state);
        ApplyEntry(m_actions.goToFrame, MenuEntry::GoToFrame, state);
        ApplyEntry(m_actions.playPause, MenuEntry::PlayPause, state);
        ApplyEntry(m_pActZoomFit, MenuEntry::ZoomFit, state);
        ApplyEntry(m_pActZoomActual, MenuEntry::ZoomActual, state);
        ApplyEntry(m_pActZoomIn, MenuEntry::ZoomIn, state);
        ApplyEntry(m_pActZoomOut, MenuEntry::ZoomOut, state);
        ApplyEntry(m_pActBlockGrid, MenuEntry::BlockGrid, state);
        ApplyEntry(m_pActGoToBest, MenuEntry::GoToBestThreshold, state);
        ApplyEntry(m_pActSaveCurve, MenuEntry::SaveCurve, state);
        // The panel's places, in their order.
        for (size_t i = 0; i < m_placeActions.size(); ++i) {
            ApplyEntry(m_placeActions[i], MenuEntry(int(MenuEntry::ControlsAtTop) + int(i)), state);
        }
    } while (m_bControlsDirty);
    m_bUpdatingControls = false;
}

void CImbricaDlg::ConnectMenuButtons() {
    for (const auto& [entry, id] : kButtonEntries) {
        connect(m_actions.*entry, &QAction::triggered, Button(id), &QAbstractButton::click);
    }
    UpdateControls();
}

void CImbricaDlg::ResetVexelControls() {
    for (const auto& [id, size] :
         {std::pair{kBlockHeightSlider, kBlockHeight}, std::pair{kBlockWidthSlider, kBlockWidth}}) {
        Slider(id)->setRange(size.limit.low, size.limit.high);
        Slider(id)->setValue(size.defaultValue);
    }
    // The shifts' ranges for the block sizes' start values.
    const ParameterLimit shiftY = ShiftLimit(kBlockHeight.defaultValue);
    const ParameterLimit shiftX = ShiftLimit(kBlockWidth.defaultValue);
    Slider(kShiftYSlider)->setRange(shiftY.low, shiftY.high);
    Slider(kShiftXSlider)->setRange(shiftX.low, shiftX.high);
    m_nShiftY = kShiftY.defaultValue;
    m_nShiftX = kShiftX.defaultValue;
    m_state.aggregate = kAggregate.DefaultValue();
    DoDataExchange(false);
}

void CImbricaDlg::OnRgbImage() {
    m_state.view = ViewKind::ColourFrame;
    m_state.slot = 0;
    m_state.mosaic = false;
    m_state.frameCommands = true;
    m_state.aggregatesOpen = true;
    LeaveApproximation(m_state);
    UpdateControls();
    ShowFrame();
}

void CImbricaDlg::ShowAttributeSlot(int slot) {
    m_state.view = ViewKind::Attribute;
    m_state.slot = slot;
    m_state.mosaic = false;
    m_state.frameCommands = false;
    m_state.aggregatesOpen = true;
    LeaveApproximation(m_state);
    UpdateControls();
    // An attribute view shows no selection rectangle.
    m_selection.DropShown();
    // A slot shows only when it was computed for the frame of this size.
    if (SlotFitsFrame(slot)) {
        ShowImage(m_slots[slot - 1].GetData(), true);
    }
}

void CImbricaDlg::OnHsiHue() {
    ShowAttributeSlot(1);
}
void CImbricaDlg::OnHsiSaturation() {
    ShowAttributeSlot(2);
}
void CImbricaDlg::OnIntensity() {
    ShowAttributeSlot(3);
}
void CImbricaDlg::OnHslHue() {
    ShowAttributeSlot(4);
}
void CImbricaDlg::OnHslSaturation() {
    ShowAttributeSlot(5);
}
void CImbricaDlg::OnLightness() {
    ShowAttributeSlot(6);
}
void CImbricaDlg::OnHsvHue() {
    ShowAttributeSlot(7);
}
void CImbricaDlg::OnHsvSaturation() {
    ShowAttributeSlot(8);
}
void CImbricaDlg::OnValue() {
    ShowAttributeSlot(9);
}

}  // namespace imbrica
