// SPDX-License-Identifier: GPL-3.0-or-later
// The histogram window and the measures field: created with the window, opened with Ctrl+H,
// and the two drags that set the window's members as their sliders do.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSlider>

#include "app/ControlIds.h"
#include "app/DialogTemplate.h"
#include "app/HistogramController.h"
#include "app/ImbricaDlg.h"

namespace imbrica {

void CImbricaDlg::CreateHistogramView() {
    m_pHistogram = std::make_unique<CHistogramController>(*this);
    auto* action = new QAction(tr("&Histogram"), this);
    action->setObjectName("histogramAction");
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, &CImbricaDlg::OnHistogram);
    addAction(action);
    m_actions.view->addSeparator();
    m_actions.view->addAction(action);
    AddStatusField(m_pHistogram->MeasuresField());
}

void CImbricaDlg::OnHistogram() {
    m_pHistogram->ShowWindow();
}

// A thumb set to a new position reports thumb tracking to OnHScroll, as a drag of it does;
// the slider keeps the position within its range, and a thumb already there reports nothing.
void CImbricaDlg::SetThresholdFromHistogram(int threshold) {
    Slider(kThresholdSlider)->setSliderPosition(threshold);
}

void CImbricaDlg::SetRowRangeFromHistogram(int row, int centre, int width) {
    Slider(AttributeRow(row).centreSlider)->setSliderPosition(centre);
    Slider(AttributeRow(row).widthSlider)->setSliderPosition(width);
}

}  // namespace imbrica
