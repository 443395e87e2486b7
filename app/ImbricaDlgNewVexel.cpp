// SPDX-License-Identifier: GPL-3.0-or-later
// The "New vexel" radio button and the handlers of its group.
#include "app/ImbricaDlg.h"
#include "frame/StatusMessages.h"

namespace imbrica {

void CImbricaDlg::OnNewVexel() {
    ResetApproximationChecks();
    ClearViewChecks();
    EnableAggregates(false);
    EnableApproximationControls(false);
    Check(1011, false);
    Check(1008, false);
    Enable(1011, false);
    EnableNewVexelControls(true);
    Check(1050, true);
    if (!m_pFrameSource) {
        return;
    }
    // Entering empties the bin cache: the attribute images may belong to a new frame.
    if (ReportStatus(m_services,
                     m_engine.PrepareNewVexel(m_pFrameSource->Width(), m_pFrameSource->Height()))) {
        ComputeNewVexel();
    }
    if (m_engine.GetResult()) {
        ShowImage(m_engine.GetResult(), true);
    }
}

void CImbricaDlg::OnAttributeBox() {
    EnableRangeRows(true);
    Recompute();
}

// "Upper", "Lower" and "Decision" of the group: the clicked one stays checked, the other two
// are unchecked, so exactly one of the three is checked at any time.
void CImbricaDlg::SelectNewVexelMode(int radioId) {
    for (int id : {1055, 1056, 1092}) {
        if (id != radioId) {
            Check(id, false);
        }
    }
    Recompute();
}

void CImbricaDlg::OnNewUpper() {
    SelectNewVexelMode(1055);
}
void CImbricaDlg::OnNewLower() {
    SelectNewVexelMode(1056);
}
void CImbricaDlg::OnDecision() {
    SelectNewVexelMode(1092);
}

void CImbricaDlg::OnNewVexelOption() {
    Recompute();
}

}  // namespace imbrica
