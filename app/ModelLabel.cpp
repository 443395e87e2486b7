// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ModelLabel.h"

#include <QPainter>

namespace imbrica {

CModelLabel::CModelLabel(const QString& model, QWidget* parent)
    : QWidget(parent), m_strText(model) {
    setObjectName(QStringLiteral("modelLabel") + model);
    // The text is painted, not held by a label widget, so assistive tools need it given here.
    setAccessibleName(model);
    setToolTip(tr("The rows of the %1 model").arg(model));
}

void CModelLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    // Upwards, centred along the rows.
    painter.translate(0, height());
    painter.rotate(-90);
    // After the turn, x runs up the widget and y to the right, so the sides swap: a 20 x 60 widget
    // draws in a 60 x 20 rectangle.
    painter.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, m_strText);
}

}  // namespace imbrica
