// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StatusField.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace imbrica {

CStatusField::CStatusField(Qt::TextElideMode elide, int least, QWidget* parent)
    : QLabel(parent), m_elide(elide), m_nLeast(least) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QString CStatusField::ShownText() const {
    return fontMetrics().elidedText(text(), m_elide, contentsRect().width());
}

QSize CStatusField::minimumSizeHint() const {
    const QSize whole = QLabel::minimumSizeHint();
    const int least = fontMetrics().averageCharWidth() * m_nLeast;
    return QSize(
        std::min(whole.width(), least + contentsMargins().left() + contentsMargins().right()),
        whole.height());
}

QSize CStatusField::sizeHint() const {
    const QMargins m = contentsMargins();
    // A pixel to spare, so that the whole text is never cut for want of a fraction of one.
    return QSize(fontMetrics().horizontalAdvance(text()) + 1 + m.left() + m.right(),
                 QLabel::sizeHint().height());
}

bool CStatusField::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        // The whole text, however much of it the field shows.
        auto* help = static_cast<QHelpEvent*>(event);
        if (text().isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), text(), this);
        }
        return true;
    }
    return QLabel::event(event);
}

void CStatusField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextSingleLine,
                          palette(), isEnabled(), ShownText(), foregroundRole());
}

}  // namespace imbrica
