// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the engine: each computation's request is made from the members and the
// window state at the moment it runs, and its status becomes the system's messages in the
// order the window shows them (the new vexel's under the wait cursor, then the picture).
#include "app/EngineHost.h"

#include "app/DialogTemplate.h"
#include "app/HistogramController.h"
#include "app/ImbricaDlg.h"
#include "frame/StatusMessages.h"
#include "vexel/PickedRows.h"

namespace imbrica {

MosaicRequest CEngineHost::MosaicRequestNow() const {
    return {{m_dlg.BlockHeight(), m_dlg.BlockWidth(), m_dlg.ShiftY(), m_dlg.ShiftX()},
            m_dlg.State().aggregate};
}

bool CEngineHost::ApproximationRequestNow(bool allShifts, ApproximationRequest& request) const {
    switch (m_dlg.State().approximation) {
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
    request.block = {m_dlg.BlockHeight(), m_dlg.BlockWidth(), m_dlg.ShiftY(), m_dlg.ShiftX()};
    request.threshold = m_dlg.Threshold();
    request.allShifts = allShifts;
    return true;
}

NewVexelRequest CEngineHost::NewVexelRequestNow() const {
    NewVexelRequest request;
    GetAttributeRanges(request.selection);
    request.bins = m_dlg.Bins();
    request.mode = m_dlg.State().newMode;
    request.kmeans = m_dlg.State().kmeans;
    request.entropy = m_dlg.State().entropy;
    return request;
}

void CEngineHost::GetAttributeRanges(AttributeSelection& selection) const {
    PickedRows rows;
    for (int row = 1; row <= kAttributeRowCount; ++row) {
        if (m_dlg.State().picked[size_t(row - 1)]) {
            rows.picked[row - 1] = true;
            rows.centre[row - 1] = m_dlg.RowCentre(row);
            rows.width[row - 1] = m_dlg.RowWidth(row);
        }
    }
    selection = rows.SelectionOver(PlanesOf(m_dlg.Slots()));
}

ViewImage CEngineHost::ComputeNewVexel() {
    WaitCursor wait(m_services);
    const ViewImage image = m_engine.RecomputeView(NewVexelRequestNow());
    ReportStatus(m_services, image.status);
    return image;
}

void CEngineHost::ShowView(const ViewImage& image) {
    ReportStatus(m_services, image.status);
    ShowViewPicture(image);
}

void CEngineHost::ShowViewPicture(const ViewImage& image) {
    if (image.pixels) {
        m_dlg.ShowImage(image.pixels, image.grey);
    }
}

// The mosaic of the colour frame; of an attribute image, the approximation that is selected
// (through the "All shifts" handler while its box is checked) or the mosaic; the new vexel.
// Nothing else computes or shows anything.
void CEngineHost::Recompute() {
    if (m_dlg.State().mosaic) {
        if (m_dlg.State().view == ViewKind::ColourFrame) {
            ShowView(m_engine.RecomputeView(RgbMosaicRequest{MosaicRequestNow()}));
            return;
        }
        if (m_dlg.State().allShifts) {
            ShowShiftUnion();
            return;
        }
        // With an approximation selected, a new grid recomputes it, not the mosaic.
        ApproximationRequest request;
        ShowView(ApproximationRequestNow(false, request)
                     ? m_engine.RecomputeView(request)
                     : m_engine.RecomputeView(MosaicRequestNow()));
        return;
    }
    if (m_dlg.State().view == ViewKind::NewVexel) {
        ShowViewPicture(ComputeNewVexel());
    }
}

void CEngineHost::RecomputeApproximation() {
    if (m_dlg.State().allShifts) {
        ShowShiftUnion();
        return;
    }
    ApproximationRequest request;
    if (!ApproximationRequestNow(false, request)) {
        return;
    }
    ShowView(m_engine.RecomputeView(request));
}

void CEngineHost::ShowShiftUnion() {
    const CFrameSource* source = m_dlg.FrameSource();
    if (!source || m_engine.Width() != source->Width() || m_engine.Height() != source->Height()) {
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
        m_pHistogram->AskSweepWith(request, m_engine.GetSource(), m_engine.Width(),
                                   m_engine.Height());
    }
    const ViewImage image = m_engine.RecomputeView(request);
    if (m_pHistogram) {
        m_pHistogram->TakeSweep(m_engine.GetSweep());
    }
    ShowView(image);
}

void CEngineHost::BuildMosaicOfView() {
    const CFrameSource* source = m_dlg.FrameSource();
    const WindowState& state = m_dlg.State();
    if (state.view == ViewKind::ColourFrame) {
        if (source && source->HasFrame()) {
            ShowView(m_engine.BuildView(source->Pixels(), source->Width(), source->Height(),
                                        RgbMosaicRequest{MosaicRequestNow()}));
        }
        return;
    }
    // The control rules keep the slots of the frame's size whenever a colour model can be
    // checked; a slot of another size is never read.
    const int slot = state.slot;
    if (state.view == ViewKind::Attribute && m_dlg.SlotFitsFrame(slot)) {
        const CAttributeImage& image = m_dlg.Slots()[size_t(slot - 1)];
        ShowView(m_engine.BuildView(image.GetData(), source->Width(), source->Height(),
                                    MosaicRequestNow()));
    }
}

void CEngineHost::EnterNewVexel() {
    const CFrameSource* source = m_dlg.FrameSource();
    if (!source) {
        return;
    }
    // Entering empties the bin cache: the attribute images may belong to a new frame.
    // A failed preparation leaves no picture to show.
    if (ReportStatus(m_services, m_engine.PrepareNewVexel(source->Width(), source->Height()))) {
        ShowViewPicture(ComputeNewVexel());
    }
}

void CEngineHost::ShowViewOfNewPixels() {
    const CFrameSource& source = *m_dlg.FrameSource();
    const uint8_t* pixels = source.Pixels();
    const int32_t width = source.Width();
    const int32_t height = source.Height();
    const WindowState& state = m_dlg.State();
    const int slot = state.view == ViewKind::Attribute ? state.slot : 0;
    const uint8_t* plane =
        slot > 0 && m_dlg.SlotFitsFrame(slot) ? m_dlg.Slots()[slot - 1].GetData() : nullptr;
    // The engine borrows its source: every view is prepared again on the new pixels.
    if (state.mosaic) {
        if (slot == 0) {
            ShowView(
                m_engine.BuildView(pixels, width, height, RgbMosaicRequest{MosaicRequestNow()}));
            return;
        }
        if (!plane) {
            return;
        }
        ApproximationRequest request;
        if (ApproximationRequestNow(state.allShifts, request)) {
            // The union of the new plane brings the measures of every threshold, as a step of
            // a slider does.
            if (m_pHistogram && state.allShifts) {
                m_pHistogram->AskSweepWith(request, plane, width, height);
            }
            const ViewImage image = m_engine.BuildView(plane, width, height, request);
            if (m_pHistogram && state.allShifts) {
                m_pHistogram->TakeSweep(m_engine.GetSweep());
            }
            ShowView(image);
            return;
        }
        ShowView(m_engine.BuildView(plane, width, height, MosaicRequestNow()));
        return;
    }
    if (state.view == ViewKind::NewVexel) {
        // The bin cache belongs to the last frame's images.
        if (ReportStatus(m_services, m_engine.PrepareNewVexel(width, height))) {
            ShowViewPicture(ComputeNewVexel());
        }
        return;
    }
    if (plane) {
        m_dlg.ShowImage(plane, true);
        return;
    }
    m_dlg.ShowFrame();
}

}  // namespace imbrica
