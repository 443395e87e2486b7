// SPDX-License-Identifier: GPL-3.0-or-later
// Every rule that enables, disables, checks or unchecks controls of the main window, and the
// view radio buttons that use them.
#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QSlider>
#include <array>
#include <utility>

#include "app/DialogTemplate.h"
#include "app/ImbricaDlg.h"
#include "app/SelectionMachine.h"

namespace imbrica {

namespace {

// The colour-model radio buttons in slot order: HSI hue, saturation, intensity; HSL hue,
// saturation, lightness; HSV hue, saturation, value.
constexpr std::array<int, kAttributeSlotCount> kColourModelRadios = {1004, 1005, 1006, 1009, 1025,
                                                                     1030, 1037, 1038, 1039};
constexpr std::array<int, 4> kAggregates = {1017, 1018, 1019, 1020};
constexpr std::array<int, 17> kVexelControls = {1040, 1011, 1012, 1013, 1014, 1015,
                                                1017, 1018, 1019, 1020, 1031, 1032,
                                                1033, 1034, 1035, 1028, 1010};
constexpr std::array<int, 8> kApproximationControls = {1026, 1027, 1016, 1021,
                                                       1022, 1023, 1024, 1036};

// The menu entries that stand for a push button: each is on exactly when its button is, and
// choosing it clicks the button.
constexpr std::pair<QAction * MenuActions::*, int> kButtonEntries[] = {
    {&MenuActions::open, 1001},      {&MenuActions::reload, 1002},
    {&MenuActions::saveTable, 1091}, {&MenuActions::createTable, 1003},
    {&MenuActions::enlarge, 1029},
};
// "Save View As" is on from the first picture shown, as "RGB image" is.
constexpr int kSaveViewControl = 1008;

}  // namespace

int ColourModelRadio(int slot) {
    return kColourModelRadios[slot - 1];
}

void CImbricaDlg::Enable(int id, bool on) {
    if (QWidget* control = Control(id)) {
        control->setEnabled(on);
    }
    for (const auto& [entry, buttonId] : kButtonEntries) {
        if (buttonId == id && m_actions.*entry) {
            (m_actions.*entry)->setEnabled(on);
        }
    }
    if (id == 1001 && m_actions.openRecent) {
        m_actions.openRecent->setEnabled(on && !m_actions.openRecent->isEmpty());
    }
    if (id == kSaveViewControl && m_actions.saveViewAs) {
        m_actions.saveViewAs->setEnabled(on);
    }
}

void CImbricaDlg::Check(int id, bool on) {
    if (QAbstractButton* button = Button(id)) {
        button->setChecked(on);
    }
    // Cropping needs the plain colour frame on view.
    if (id == 1008 || id == 1011) {
        UpdateSelectionActions();
    }
}

void CImbricaDlg::ConnectMenuButtons() {
    for (const auto& [entry, id] : kButtonEntries) {
        QAbstractButton* button = Button(id);
        (m_actions.*entry)->setEnabled(button->isEnabled());
        connect(m_actions.*entry, &QAction::triggered, button, &QAbstractButton::click);
    }
    m_actions.saveViewAs->setEnabled(Control(kSaveViewControl)->isEnabled());
    m_actions.openRecent->setEnabled(Control(1001)->isEnabled() &&
                                     !m_actions.openRecent->isEmpty());
    UpdateSelectionActions();
}

void CImbricaDlg::UpdateSelectionActions() {
    if (m_actions.crop) {
        m_actions.crop->setEnabled(SelectionCrop().has_value());
        m_actions.discardSelection->setEnabled(m_bSelecting || m_bSelectionShown);
    }
}

void CImbricaDlg::EnableVexelControls(bool enable) {
    for (int id : kVexelControls) {
        Enable(id, enable);
    }
}

void CImbricaDlg::ResetVexelControls() {
    for (int id : {1012, 1014}) {
        Slider(id)->setRange(1, 16);
        Slider(id)->setValue(2);
    }
    for (int id : {1031, 1033}) {
        Slider(id)->setRange(0, 1);
    }
    m_nShiftY = 0;
    m_nShiftX = 0;
    Check(1017, true);
    DoDataExchange(false);
}

void CImbricaDlg::EnableAggregates(bool on) {
    for (int id : kAggregates) {
        Enable(id, on);
    }
}

void CImbricaDlg::UncheckAggregates() {
    for (int id : kAggregates) {
        Check(id, false);
    }
}

void CImbricaDlg::EnableApproximationControls(bool on) {
    for (int id : kApproximationControls) {
        Enable(id, on);
    }
    if (!on) {
        ResetApproximationChecks();
    }
}

void CImbricaDlg::ResetApproximationChecks() {
    for (int id : {1023, 1022, 1024, 1036}) {
        Check(id, false);
    }
    // The member follows the box: the data exchange writes it back into the box, and a box
    // checked again with no approximation selected would unite nothing into a black picture.
    m_bAllShifts = 0;
    Enable(1036, false);
}

void CImbricaDlg::EnableRangeRows(bool on) {
    for (int row = 1; row <= kAttributeRowCount; ++row) {
        const AttributeRowIds& ids = AttributeRow(row);
        const bool rowOn = on && IsButtonChecked(ids.checkBox);
        for (int id : {ids.centreSlider, ids.centreEdit, ids.widthSlider, ids.widthEdit}) {
            Enable(id, rowOn);
        }
    }
}

void CImbricaDlg::EnableNewVexelControls(bool on) {
    for (int row = 1; row <= kAttributeRowCount; ++row) {
        Enable(AttributeRow(row).checkBox, on);
    }
    for (QWidget* label : m_modelLabels) {
        label->setEnabled(on);
    }
    for (int id : {1051, 1052, 1055, 1056, 1092}) {
        Enable(id, on);
    }
    EnableRangeRows(on);
    for (int id : {1091, 1093, 1094}) {
        Enable(id, on);
    }
}

void CImbricaDlg::ClearViewChecks() {
    Check(1008, false);
    for (int id : kColourModelRadios) {
        Check(id, false);
    }
    Check(1011, false);
    // "New vexel" goes off before its controls: disabling the control that holds the focus
    // moves the focus at once, and a row edit that loses it runs its check and recomputes what
    // the radio buttons select, which must no longer be the new vexel of the frame just left.
    Check(1050, false);
    EnableRangeRows(false);
    EnableNewVexelControls(false);
}

void CImbricaDlg::ResetColourModels() {
    Enable(1007, false);
    for (int id : kColourModelRadios) {
        Enable(id, false);
    }
    ClearViewChecks();
    Check(1008, true);
    UpdateSelectionActions();
}

void CImbricaDlg::PrepareAttributeView() {
    ClearViewChecks();
    CSelectionMachine machine(SelectionMembers(), CurrentSelectionScale());
    machine.DropShown();
    ApplySelection(machine);
    Enable(1003, false);
    Enable(1029, false);
    EnableVexelControls(true);
    EnableApproximationControls(false);
}

void CImbricaDlg::OnRgbImage() {
    ClearViewChecks();
    Check(1008, true);
    ShowFrame();
    Enable(1003, true);
    Enable(1029, true);
    EnableVexelControls(true);
    EnableApproximationControls(false);
}

void CImbricaDlg::ShowAttributeSlot(int slot, int radioId) {
    PrepareAttributeView();
    Check(radioId, true);
    // A slot shows only when it was computed for the frame of this size.
    if (SlotFitsFrame(slot)) {
        ShowImage(m_slots[slot - 1].GetData(), true);
    }
}

void CImbricaDlg::OnHsiHue() {
    ShowAttributeSlot(1, 1004);
}
void CImbricaDlg::OnHsiSaturation() {
    ShowAttributeSlot(2, 1005);
}
void CImbricaDlg::OnIntensity() {
    ShowAttributeSlot(3, 1006);
}
void CImbricaDlg::OnHslHue() {
    ShowAttributeSlot(4, 1009);
}
void CImbricaDlg::OnHslSaturation() {
    ShowAttributeSlot(5, 1025);
}
void CImbricaDlg::OnLightness() {
    ShowAttributeSlot(6, 1030);
}
void CImbricaDlg::OnHsvHue() {
    ShowAttributeSlot(7, 1037);
}
void CImbricaDlg::OnHsvSaturation() {
    ShowAttributeSlot(8, 1038);
}
void CImbricaDlg::OnValue() {
    ShowAttributeSlot(9, 1039);
}

}  // namespace imbrica
