// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "app/WindowFrame.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace imbrica {

class CHistogramPlot;

// The histogram window: a tool window beside the main one with up to nine plots, a choice of
// linear or logarithmic scale, the value and count under the pointer and the measures of what
// the main window shows. Its place on the screen is kept in the settings between runs.
class CHistogramWindow : public QWidget {
    Q_OBJECT
public:
    explicit CHistogramWindow(QWidget* owner);
    ~CHistogramWindow() override;

    // Shows the first `count` plots (0 to 9) and hides the others.
    void SetPlotCount(int count);
    int PlotCount() const { return m_nShown; }
    CHistogramPlot* Plot(int index) const { return m_plots[size_t(index)]; }
    // What the window says when it has no plot to show, and the measures line.
    void SetNote(const QString& note);
    void SetMeasures(const QString& measures);
    QString Measures() const;
    QString Readout() const;
    bool LogScale() const;
    // The row of the curve's buttons: shown with curves, "Go to Best Threshold" enabled when
    // a best threshold was found.
    void SetCurveButtons(bool shown, bool best);
    QPushButton* GoToBestButton() const { return m_pGoToBest; }
    QPushButton* SaveCurveButton() const { return m_pSaveCurve; }

signals:
    void ThresholdDragged(int threshold);
    // Plot `index` (0 to 8) had its range dragged.
    void RangeDragged(int index, int centre, int width);
    void GoToBestThreshold();
    void SaveCurve();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void PlaceBesideOwner();
    void SaveGeometry() const;
    void ShowReadout(int value, qint64 count);

    std::vector<CHistogramPlot*> m_plots;
    int m_nShown = 0;
    QCheckBox* m_pLogScale = nullptr;
    QLabel* m_pReadout = nullptr;
    QLabel* m_pMeasures = nullptr;
    QLabel* m_pNote = nullptr;
    QWidget* m_pCurveButtons = nullptr;
    QPushButton* m_pGoToBest = nullptr;
    QPushButton* m_pSaveCurve = nullptr;
    bool m_bPlaced = false;  // restored or placed beside the owner once
    CWindowFrame m_frame{*this};
};

}  // namespace imbrica
