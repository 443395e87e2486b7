// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <memory>
#include <optional>

#include "app/HistogramPlot.h"
#include "vexel/MeasureSweep.h"
#include "vexel/PlaneHistogram.h"
#include "vexel/RoughMeasures.h"
#include "vexel/VexelRequest.h"

class QAction;
class QLabel;

namespace imbrica {

class CHistogramWindow;
class CImbricaDlg;

// What the histogram window and the measures field show for the main window's view:
// - an attribute image, or a vexel of one: that slot's histogram; in the approximation views
//   with the threshold line, dragged to set the threshold, the rough-set measures, and the
//   curves of accuracy, roughness and boundary share over every threshold with the best
//   accuracy's threshold marked;
// - the new vexel: one histogram per picked row with its range and bins, the body dragged to
//   move the centre, an edge to change the width; and the inside and outside pixels.
// Histograms are counted once per slot; the slots change only with "Create table".
// Everything follows each picture the window shows, once the events of that step are done.
class CHistogramController : public QObject {
    Q_OBJECT
public:
    explicit CHistogramController(CImbricaDlg& dlg);
    ~CHistogramController() override;

    // Opens the window (or brings it to the front) and fills it.
    void ShowWindow();
    CHistogramWindow* Window() const { return m_pWindow; }
    // The measures field for the status bar's permanent area.
    QLabel* MeasuresField() const { return m_pMeasuresField; }
    // The slots were computed anew: their histograms must be counted again.
    void ForgetSlots();
    // Brings the window and the field up to date with the main window now.
    void Refresh();

    // The histogram of attribute slot 1 to 9, counted on first use.
    const Histogram& SlotHistogram(int slot);

    // The measures of every threshold for the approximation view shown, counted once for its
    // plane, grid and "All shifts" (a threshold step reuses them); null outside those views
    // and when their memory cannot be had.
    const MeasureSweep* ShownSweep();
    // How many sweeps were counted since the window was made.
    int SweepsCounted() const { return m_nSweeps; }
    // Before the engine unites all shifts for the view shown, of plane (width x height, the
    // source it has or is prepared with): when the view's measures of every threshold are not
    // counted yet (for the border, while the window shows them), asks in the request for the
    // engine to make them in the union's pass. After it, TakeSweep keeps what the engine made
    // (GetSweep), if anything.
    void AskSweepWith(ApproximationRequest& request, const uint8_t* plane, int32_t width,
                      int32_t height);
    void TakeSweep(const MeasureSweep* made);
    // Its threshold of best accuracy, or -1.
    int BestThreshold();
    // The curves of a sweep: accuracy, roughness and the boundary's share of the pixels.
    static PlotCurves CurvesOf(const MeasureSweep& sweep);

    // The measures of the view, as the field shows them; empty outside the measured views.
    static QString ApproximationText(const ApproximationMeasures& m);
    static QString NewVexelText(const NewVexelMeasures& m);

private:
    // The attribute slot the view shows (directly or as a vexel), or 0.
    int ShownSlot() const;
    // "Vexel" with "Upper", "Lower" or "Border": the views with a threshold.
    bool InApproximationView() const;
    void ShowSlot(int slot);
    void ShowNewVexelRows();
    QString MeasuresText();

    CImbricaDlg& m_dlg;
    CHistogramWindow* m_pWindow = nullptr;  // owned by the main window, as a child
    QLabel* m_pMeasuresField = nullptr;     // owned by whoever shows it
    std::array<std::optional<Histogram>, 9> m_histograms;
    std::array<int, 9> m_plotRows{};  // the row (1 to 9) each shown plot stands for
    // What m_sweep was counted for.
    struct SweepKey {
        const uint8_t* plane;
        int32_t width, height, blockHeight, blockWidth, shiftY, shiftX;
        bool allShifts;
        bool operator==(const SweepKey&) const = default;
    };
    // The view's key, or nothing outside the approximation views.
    std::optional<SweepKey> ShownSweepKey() const;
    std::optional<SweepKey> m_sweepKey;
    std::optional<SweepKey> m_askedKey;  // asked of the engine, not yet taken
    MeasureSweep m_sweep{};
    int m_nSweeps = 0;
    QTimer m_refresh;
};

}  // namespace imbrica
