// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <memory>
#include <optional>

#include "vexel/PlaneHistogram.h"
#include "vexel/RoughMeasures.h"

class QLabel;

namespace imbrica {

class CHistogramWindow;
class CImbricaDlg;

// What the histogram window and the measures field show for the main window's view:
// - an attribute image, or a vexel of one: that slot's histogram; in the approximation views
//   with the threshold line, dragged to set the threshold, and the rough-set measures;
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
    QString MeasuresText() const;

    CImbricaDlg& m_dlg;
    CHistogramWindow* m_pWindow = nullptr;  // owned by the main window, as a child
    QLabel* m_pMeasuresField = nullptr;     // owned by whoever shows it
    std::array<std::optional<Histogram>, 9> m_histograms;
    std::array<int, 9> m_plotRows{};  // the row (1 to 9) each shown plot stands for
    QTimer m_refresh;
};

}  // namespace imbrica
