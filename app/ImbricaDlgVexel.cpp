// SPDX-License-Identifier: GPL-3.0-or-later
// The "Vexel" radio button, the aggregates, the approximations and "All shifts".
#include "app/ControlIds.h"
#include "app/HistogramController.h"
#include "app/ImbricaDlg.h"
#include "frame/MessageTexts.h"
#include "frame/StatusMessages.h"

namespace imbrica {

// Slots count from 1, so slot 1 reads m_slots[0]; the caller must keep the number in range. The
// products are taken in 64 bits because a 65536 x 65536 frame already exceeds 32.
bool CImbricaDlg::SlotFitsFrame(int slot) const {
    const CAttributeImage& image = m_slots[size_t(slot - 1)];
    return m_pFrameSource && image.GetData() &&
           int64_t{image.PixelCount()} ==
               int64_t{m_pFrameSource->Width()} * int64_t{m_pFrameSource->Height()};
}

// The aggregates open in every view, even when only the message follows. The colour frame returns
// early and so keeps its approximation state, unlike the attribute view below.
void CImbricaDlg::OnVexel() {
    m_state.aggregatesOpen = true;
    if (m_state.view == ViewKind::ColourFrame) {
        m_state.mosaic = true;
        UpdateControls();
        m_engineHost.BuildMosaicOfView();
        return;
    }
    if (m_state.view != ViewKind::Attribute) {
        UpdateControls();
        m_services.ShowMessage(kNoViewText);
        return;
    }
    // A new mosaic leaves the approximation there was.
    m_state.mosaic = true;
    LeaveApproximation(m_state);
    UpdateControls();
    m_engineHost.BuildMosaicOfView();
}

void CImbricaDlg::SelectAggregate(int32_t aggregate) {
    m_state.aggregate = aggregate;
    // The approximation must be dropped before Recompute, which would otherwise run with the old
    // choice still in the state.
    LeaveApproximation(m_state);
    UpdateControls();
    Recompute();
}

void CImbricaDlg::OnAverage() {
    SelectAggregate(kAverage);
}
void CImbricaDlg::OnMin() {
    SelectAggregate(kMin);
}
void CImbricaDlg::OnMax() {
    SelectAggregate(kMax);
}
void CImbricaDlg::OnMedian() {
    SelectAggregate(kMedian);
}

// One approximation at a time; the aggregate it is made of stays until "Vexel" again.
void CImbricaDlg::SelectApproximation(ApproximationChoice choice) {
    m_state.approximation = choice;
    // Closes what OnVexel opened, so another aggregate needs "Vexel" first.
    m_state.aggregatesOpen = false;
    UpdateControls();
    RecomputeApproximation();
}

void CImbricaDlg::OnUpper() {
    SelectApproximation(ApproximationChoice::Upper);
}
void CImbricaDlg::OnLower() {
    SelectApproximation(ApproximationChoice::Lower);
}
void CImbricaDlg::OnBorder() {
    SelectApproximation(ApproximationChoice::Border);
}

void CImbricaDlg::OnAllShifts() {
    // The button is the source and the state its copy. Clearing it goes back to the approximation
    // already chosen, which is still in m_state.
    m_state.allShifts = IsButtonChecked(kAllShifts);
    UpdateControls();
    if (!m_state.allShifts) {
        RecomputeApproximation();
        return;
    }
    m_engineHost.ShowShiftUnion();
}

}  // namespace imbrica
