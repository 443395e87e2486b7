// SPDX-License-Identifier: GPL-3.0-or-later
// The histogram window and the measures field: created with the window, opened with Ctrl+H,
// and the two drags that set the window's members as their sliders do.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>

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

void CImbricaDlg::SetThresholdFromHistogram(int threshold) {
    m_nThreshold = uint8_t(std::clamp(threshold, kThresholdLimit.low, kThresholdLimit.high));
    DoDataExchange(false);
    {
        const QSignalBlocker blocker(Slider(kThresholdSlider));
        Slider(kThresholdSlider)->setValue(m_nThreshold);
    }
    RecomputeApproximation();
}

void CImbricaDlg::SetRowRangeFromHistogram(int row, int centre, int width) {
    RowCentre(row) = std::clamp(centre, kCentreLimit.low, kCentreLimit.high);
    RowWidth(row) = std::clamp(width, kRowWidthLimit.low, kRowWidthLimit.high);
    DoDataExchange(false);
    const AttributeRowIds& ids = AttributeRow(row);
    for (const auto& [sliderId, value] :
         {std::pair{ids.centreSlider, RowCentre(row)}, std::pair{ids.widthSlider, RowWidth(row)}}) {
        const QSignalBlocker blocker(Slider(sliderId));
        Slider(sliderId)->setValue(value);
    }
    Recompute();
}

}  // namespace imbrica
