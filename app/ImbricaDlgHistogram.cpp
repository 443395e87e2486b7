// SPDX-License-Identifier: GPL-3.0-or-later
// The histogram window and the measures field: created with the window, opened with Ctrl+H,
// the two drags that set the window's members as their sliders do, and the commands of the
// measure curves.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSlider>

#include "app/ControlIds.h"
#include "app/DialogTemplate.h"
#include "app/HistogramController.h"
#include "app/HistogramWindow.h"
#include "app/ImbricaDlg.h"
#include "frame/MessageTexts.h"
#include "vexel/SweepText.h"

namespace imbrica {

void CImbricaDlg::CreateHistogramView() {
    m_pHistogram = std::make_unique<CHistogramController>(*this);
    m_engineHost.SetHistogram(m_pHistogram.get());
    auto* action = new QAction(tr("&Histogram"), this);
    action->setObjectName("histogramAction");
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, &CImbricaDlg::OnHistogram);
    addAction(action);
    m_actions.view->addSeparator();
    m_actions.view->addAction(action);

    auto* goToBest = new QAction(tr("Go to &Best Threshold"), this);
    goToBest->setObjectName("goToBestThresholdAction");
    connect(goToBest, &QAction::triggered, this, &CImbricaDlg::OnGoToBestThreshold);
    addAction(goToBest);
    m_actions.view->addAction(goToBest);
    auto* saveCurve = new QAction(tr("Save &Curve As..."), this);
    saveCurve->setObjectName("saveCurveAction");
    connect(saveCurve, &QAction::triggered, this, &CImbricaDlg::OnSaveCurveAs);
    addAction(saveCurve);
    // In the File menu after "Save View As...".
    QMenu* file =
        m_actions.saveViewAs ? qobject_cast<QMenu*>(m_actions.saveViewAs->parent()) : nullptr;
    if (file) {
        const QList<QAction*> entries = file->actions();
        const qsizetype at = entries.indexOf(m_actions.saveViewAs);
        file->insertAction(at + 1 < entries.size() ? entries[at + 1] : nullptr, saveCurve);
    }
    // Enabled in the views that have curves (the control rules).
    m_pActGoToBest = goToBest;
    m_pActSaveCurve = saveCurve;
    AddStatusField(m_pHistogram->MeasuresField());
}

void CImbricaDlg::OnGoToBestThreshold() {
    const int best = m_pHistogram->BestThreshold();
    if (best < 0) {
        ShowStatusMessage(tr("No threshold leaves some pixels dark and some not"));
        return;
    }
    SetThresholdFromHistogram(best);
}

void CImbricaDlg::OnSaveCurveAs() {
    const MeasureSweep* sweep = m_pHistogram->ShownSweep();
    if (!sweep) {
        return;
    }
    // Kept while the chooser is open, whatever happens to the view meanwhile.
    const MeasureSweep curve = *sweep;
    const std::string fileName = m_services.ChooseFile(FileChooserMode::SaveCurve);
    if (fileName.empty() || RefuseSaveOverLoadedFile(fileName)) {
        return;  // cancelled, or the picture's own file
    }
    if (const std::string error = WriteTextFile(fileName, SweepCsv(curve)); !error.empty()) {
        m_services.ShowMessage(CannotWriteText(fileName, error));
        m_services.ChosenFileFailed();
        return;
    }
    ShowStatusMessage(tr("Saved the curve to %1").arg(QString::fromStdString(fileName)));
}

void CImbricaDlg::OnHistogram() {
    m_pHistogram->ShowWindow();
}

// A thumb set to a new position reports thumb tracking to ScrollSlider, as a drag of it does;
// the slider keeps the position within its range, and a thumb already there reports nothing.
void CImbricaDlg::SetThresholdFromHistogram(int threshold) {
    Slider(kThresholdSlider)->setSliderPosition(threshold);
}

void CImbricaDlg::SetRowRangeFromHistogram(int row, int centre, int width) {
    Slider(AttributeRow(row).centreSlider)->setSliderPosition(centre);
    Slider(AttributeRow(row).widthSlider)->setSliderPosition(width);
}

}  // namespace imbrica
