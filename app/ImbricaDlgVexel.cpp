// SPDX-License-Identifier: GPL-3.0-or-later
// The "Vexel" radio button, the aggregates, the approximations and "All shifts".
#include "app/ControlIds.h"
#include "app/HistogramController.h"
#include "app/ImbricaDlg.h"
#include "frame/MessageTexts.h"
#include "frame/StatusMessages.h"

namespace imbrica {

bool CImbricaDlg::SlotFitsFrame(int slot) const {
    const CAttributeImage& image = m_slots[size_t(slot - 1)];
    return m_pFrameSource && image.GetData() &&
           int64_t{image.PixelCount()} ==
               int64_t{m_pFrameSource->Width()} * int64_t{m_pFrameSource->Height()};
}

void CImbricaDlg::OnVexel() {
    m_state.aggregatesOpen = true;
    if (m_state.view == ViewKind::ColourFrame) {
        m_state.mosaic = true;
        UpdateControls();
        if (m_pFrameSource && m_pFrameSource->HasFrame()) {
            ShowView(m_engine.BuildView(m_pFrameSource->Pixels(), m_pFrameSource->Width(),
                                        m_pFrameSource->Height(),
                                        RgbMosaicRequest{MosaicRequestNow()}));
        }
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
    const int slot = m_state.slot;
    const CAttributeImage& image = m_slots[slot - 1];
    // The control rules keep the slots of the frame's size whenever a colour model can be
    // checked; a slot of another size is never read.
    if (SlotFitsFrame(slot)) {
        ShowView(m_engine.BuildView(image.GetData(), m_pFrameSource->Width(),
                                    m_pFrameSource->Height(), MosaicRequestNow()));
    }
}

void CImbricaDlg::SelectAggregate(int32_t aggregate) {
    m_state.aggregate = aggregate;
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
    m_state.allShifts = IsButtonChecked(kAllShifts);
    UpdateControls();
    if (!m_state.allShifts) {
        RecomputeApproximation();
        return;
    }
    if (!m_pFrameSource || m_engine.Width() != m_pFrameSource->Width() ||
        m_engine.Height() != m_pFrameSource->Height()) {
        return;  // the engine was prepared for another frame: nothing to unite
    }
    // The box is enabled only once an approximation is checked, and every reset unchecks both.
    ApproximationRequest request;
    if (!ApproximationRequestNow(true, request)) {
        return;
    }
    // The union, or the memory to make it, missing ends the program. The measures of every
    // threshold, when the histogram view has yet to count them, come from the union's pass.
    if (m_pHistogram) {
        m_pHistogram->AskSweepWith(request);
    }
    const ViewImage image = m_engine.RecomputeView(request);
    if (m_pHistogram) {
        m_pHistogram->TakeSweep(m_engine.GetSweep());
    }
    ShowView(image);
}

}  // namespace imbrica
