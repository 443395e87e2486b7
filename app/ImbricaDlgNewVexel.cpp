// SPDX-License-Identifier: GPL-3.0-or-later
// The "New vexel" radio button and the handlers of its group.
#include "app/ControlIds.h"
#include "app/DialogTemplate.h"
#include "app/ImbricaDlg.h"
#include "frame/StatusMessages.h"

namespace imbrica {

void CImbricaDlg::OnNewVexel() {
    // "Create table" and "x 2" keep the state of the view the new vexel is entered from.
    m_state.view = ViewKind::NewVexel;
    m_state.slot = 0;
    m_state.mosaic = false;
    m_state.aggregatesOpen = false;
    LeaveApproximation(m_state);
    UpdateControls();
    m_engineHost.EnterNewVexel();
}

void CImbricaDlg::OnAttributeBox() {
    // One handler for the nine boxes: each row is picked as its box now stands.
    for (int row = 1; row <= kAttributeRowCount; ++row) {
        m_state.picked[size_t(row - 1)] = IsButtonChecked(AttributeRow(row).checkBox);
    }
    UpdateControls();
    Recompute();
}

// "Upper", "Lower" and "Decision" of the group: exactly one of the three is chosen at any time.
void CImbricaDlg::SelectNewVexelMode(NewVexelMode mode) {
    m_state.newMode = mode;
    UpdateControls();
    Recompute();
}

void CImbricaDlg::OnNewUpper() {
    SelectNewVexelMode(NewVexelMode::Upper);
}
void CImbricaDlg::OnNewLower() {
    SelectNewVexelMode(NewVexelMode::Lower);
}
void CImbricaDlg::OnDecision() {
    SelectNewVexelMode(NewVexelMode::Decision);
}

void CImbricaDlg::OnNewVexelOption() {
    m_state.kmeans = IsButtonChecked(kKMeansBins);
    m_state.entropy = IsButtonChecked(kEntropy);
    UpdateControls();
    Recompute();
}

}  // namespace imbrica
