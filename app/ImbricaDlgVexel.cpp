// SPDX-License-Identifier: GPL-3.0-or-later
// The "Vexel" radio button, the aggregates, the approximations and "All shifts".
#include "app/ImbricaDlg.h"
#include "frame/StatusMessages.h"

namespace imbrica {

bool CImbricaDlg::SlotFitsFrame(int slot) const {
    const CAttributeImage& image = m_slots[size_t(slot - 1)];
    return m_pFrameSource && image.GetData() &&
           int64_t{image.PixelCount()} ==
               int64_t{m_pFrameSource->Width()} * int64_t{m_pFrameSource->Height()};
}

void CImbricaDlg::OnVexel() {
    EnableAggregates(true);
    if (IsButtonChecked(1008)) {
        ClearViewChecks();
        Check(1011, true);
        Check(1008, true);
        if (m_pFrameSource && m_pFrameSource->HasFrame()) {
            ReportStatus(m_services,
                         m_engine.BuildRgbMosaic(m_pFrameSource->Pixels(), m_pFrameSource->Width(),
                                                 m_pFrameSource->Height(), MosaicRequestNow()));
            if (m_engine.GetResult()) {
                ShowImage(m_engine.GetResult(), false);
            }
        }
    } else {
        // The first checked colour-model radio button, in slot order.
        int slot = 0;
        for (int k = 1; k <= kAttributeSlotCount && slot == 0; ++k) {
            if (IsButtonChecked(ColourModelRadio(k))) {
                slot = k;
            }
        }
        if (slot == 0) {
            m_services.ShowMessage("Not even one radio button selected!");
            return;
        }
        const CAttributeImage& image = m_slots[slot - 1];
        // The control rules keep the slots of the frame's size whenever a colour model can be
        // checked; a slot of another size is never read.
        if (SlotFitsFrame(slot)) {
            ReportStatus(m_services,
                         m_engine.BuildMosaic(image.GetData(), m_pFrameSource->Width(),
                                              m_pFrameSource->Height(), MosaicRequestNow()));
            if (m_engine.GetResult()) {
                ShowImage(m_engine.GetResult(), true);
            }
        }
        EnableApproximationControls(true);
        ResetApproximationChecks();
    }
    Check(1050, false);
}

void CImbricaDlg::SelectAggregate(int radioId, int32_t aggregate) {
    UncheckAggregates();
    Check(radioId, true);
    m_nAggregate = aggregate;
    Recompute();
    ResetApproximationChecks();
}

void CImbricaDlg::OnAverage() {
    SelectAggregate(1017, kAverage);
}
void CImbricaDlg::OnMin() {
    SelectAggregate(1018, kMin);
}
void CImbricaDlg::OnMax() {
    SelectAggregate(1019, kMax);
}
void CImbricaDlg::OnMedian() {
    SelectAggregate(1020, kMedian);
}

void CImbricaDlg::SelectApproximation(int radioId) {
    for (int id : {1022, 1023, 1024}) {
        if (id != radioId) {
            Check(id, false);
        }
    }
    EnableAggregates(false);
    RecomputeApproximation();
    Enable(1036, true);
}

void CImbricaDlg::OnUpper() {
    SelectApproximation(1022);
}
void CImbricaDlg::OnLower() {
    SelectApproximation(1023);
}
void CImbricaDlg::OnBorder() {
    SelectApproximation(1024);
}

void CImbricaDlg::OnAllShifts() {
    m_bAllShifts = IsButtonChecked(1036) ? 1 : 0;
    if (!m_bAllShifts) {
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
    // The union, or the memory to make it, missing ends the program.
    ReportStatus(m_services, m_engine.ComputeApproximation(request));
    if (m_engine.GetShiftUnion()) {
        ShowImage(m_engine.GetShiftUnion(), true);
    }
}

}  // namespace imbrica
