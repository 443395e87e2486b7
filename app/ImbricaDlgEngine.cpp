// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the engine: each computation's request is made from the members and the
// window state at the moment it runs, and its status becomes the system's messages in the
// order the window shows them (the new vexel's under the wait cursor, then the picture).
#include "app/ControlIds.h"
#include "app/DialogTemplate.h"
#include "app/ImbricaDlg.h"
#include "frame/StatusMessages.h"
#include "vexel/PickedRows.h"

namespace imbrica {

MosaicRequest CImbricaDlg::MosaicRequestNow() const {
    return {{m_nBlockHeight, m_nBlockWidth, m_nShiftY, m_nShiftX}, m_state.aggregate};
}

bool CImbricaDlg::ApproximationRequestNow(bool allShifts, ApproximationRequest& request) const {
    switch (m_state.approximation) {
        case ApproximationChoice::Upper:
            request.kind = Approximation::Upper;
            break;
        case ApproximationChoice::Lower:
            request.kind = Approximation::Lower;
            break;
        case ApproximationChoice::Border:
            request.kind = Approximation::Border;
            break;
        case ApproximationChoice::None:
            return false;
    }
    request.block = {m_nBlockHeight, m_nBlockWidth, m_nShiftY, m_nShiftX};
    request.threshold = m_nThreshold;
    request.allShifts = allShifts;
    return true;
}

NewVexelRequest CImbricaDlg::NewVexelRequestNow() const {
    NewVexelRequest request;
    GetAttributeRanges(request.selection);
    request.bins = m_nBins;
    request.mode = m_state.newMode;
    request.kmeans = m_state.kmeans;
    request.entropy = m_state.entropy;
    return request;
}

void CImbricaDlg::GetAttributeRanges(AttributeSelection& selection) const {
    PickedRows rows;
    for (int row = 1; row <= kAttributeRowCount; ++row) {
        if (m_state.picked[size_t(row - 1)]) {
            rows.picked[row - 1] = true;
            rows.centre[row - 1] = RowCentre(row);
            rows.width[row - 1] = RowWidth(row);
        }
    }
    selection = rows.SelectionOver(PlanesOf(m_slots));
}

ViewImage CImbricaDlg::ComputeNewVexel() {
    WaitCursor wait(m_services);
    const ViewImage image = m_engine.RecomputeView(NewVexelRequestNow());
    ReportStatus(m_services, image.status);
    return image;
}

void CImbricaDlg::ShowView(const ViewImage& image) {
    ReportStatus(m_services, image.status);
    ShowViewPicture(image);
}

void CImbricaDlg::ShowViewPicture(const ViewImage& image) {
    if (image.pixels) {
        ShowImage(image.pixels, image.grey);
    }
}

// The mosaic of the colour frame; of an attribute image, the approximation that is selected
// (through the "All shifts" handler while its box is checked) or the mosaic; the new vexel.
// Nothing else computes or shows anything.
void CImbricaDlg::Recompute() {
    if (m_state.mosaic) {
        if (m_state.view == ViewKind::ColourFrame) {
            ShowView(m_engine.RecomputeView(RgbMosaicRequest{MosaicRequestNow()}));
            return;
        }
        if (m_state.allShifts) {
            OnAllShifts();
            return;
        }
        // With an approximation selected, a new grid recomputes it, not the mosaic.
        ApproximationRequest request;
        ShowView(ApproximationRequestNow(false, request)
                     ? m_engine.RecomputeView(request)
                     : m_engine.RecomputeView(MosaicRequestNow()));
        return;
    }
    if (m_state.view == ViewKind::NewVexel) {
        ShowViewPicture(ComputeNewVexel());
    }
}

void CImbricaDlg::RecomputeApproximation() {
    if (m_state.allShifts) {
        OnAllShifts();
        return;
    }
    ApproximationRequest request;
    if (!ApproximationRequestNow(false, request)) {
        return;
    }
    ShowView(m_engine.RecomputeView(request));
}

}  // namespace imbrica
