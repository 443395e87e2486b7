// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frame/UserServices.h"
#include "vexel/VexelEngine.h"

namespace imbrica {

class CHistogramController;
class CImbricaDlg;

// The engine's host: the vexel engine the window owns, the requests made from the window's
// parameters and state at the moment a computation runs, and the computations that show their
// results through the window.
class CEngineHost {
public:
    CEngineHost(CImbricaDlg& dlg, IUserServices& services) : m_dlg(dlg), m_services(services) {}

    CVexelEngine& Engine() { return m_engine; }
    // The histogram view that takes the measures the union's pass counts.
    void SetHistogram(CHistogramController* histogram) { m_pHistogram = histogram; }
    const CVexelEngine& Engine() const { return m_engine; }

    MosaicRequest MosaicRequestNow() const;
    // The approximation chosen; false when none is.
    bool ApproximationRequestNow(bool allShifts, ApproximationRequest& request) const;
    NewVexelRequest NewVexelRequestNow() const;
    // The picked rows of the "New vexel" group and their unsnapped ranges.
    void GetAttributeRanges(AttributeSelection& selection) const;

    // Recomputes and shows what the view selects.
    void Recompute();
    // Recomputes and shows the chosen approximation, or the union while "All shifts" is on.
    void RecomputeApproximation();
    // The union over all shifts of the chosen approximation, on the engine's frame.
    void ShowShiftUnion();
    // The new vexel recomputed under the wait cursor, its messages shown there; its picture is
    // for the caller to show.
    ViewImage ComputeNewVexel();
    // A view of the engine: its status's messages in order, then its picture when the engine
    // has one (after a failure, what it held before).
    void ShowView(const ViewImage& image);
    // The picture alone, of a view whose messages were shown.
    void ShowViewPicture(const ViewImage& image);
    // "Vexel": the mosaic of the colour frame or of the attribute image on view, built anew.
    void BuildMosaicOfView();
    // Entering the new vexel: the bin cache emptied, the new vexel computed and shown.
    void EnterNewVexel();
    // The view computed again on new pixels of the same size (a clip's next frame).
    void ShowViewOfNewPixels();

private:
    CImbricaDlg& m_dlg;
    IUserServices& m_services;
    CVexelEngine m_engine;
    CHistogramController* m_pHistogram = nullptr;
};

}  // namespace imbrica
