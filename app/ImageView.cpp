// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ImageView.h"

#include <QPaintEvent>
#include <QPainter>

namespace imbrica {

// Passes each paint event's exposed rectangle to the callback given at construction, and emits
// Painted once that callback has returned.
CImageView::CImageView(Painter painter, QWidget* parent)
    : QWidget(parent), m_painter(std::move(painter)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CImageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    m_painter(painter, event->rect());
    emit Painted();
}

}  // namespace imbrica
