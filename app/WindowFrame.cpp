// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowFrame.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "app/WindowFit.h"

namespace imbrica {

QMargins CWindowFrame::Decoration() const {
    const QWindow* window = m_window.windowHandle();
    const QMargins reported = window && m_window.isVisible() ? window->frameMargins() : QMargins();
    if (!reported.isNull()) {
        m_known = reported;
    }
    if (!m_known.isNull()) {
        return m_known;
    }
    const QStyle* style = m_window.style();
    const int border = std::max(4, style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth));
    const int title = std::max(style->pixelMetric(QStyle::PM_TitleBarHeight),
                               2 * m_window.fontMetrics().height());
    return QMargins(border, title + border, border, border);
}

bool CWindowFrame::JustFramed() {
    // The window manager tells the frame's size only once the window is framed, with a move.
    const QWindow* window = m_window.windowHandle();
    if (!window || !m_window.isVisible() || window->frameMargins().isNull() ||
        window->frameMargins() == m_known) {
        return false;
    }
    m_known = window->frameMargins();
    return true;
}

void CWindowFrame::KeepOnScreen() {
    const QScreen* screen = m_window.screen();
    if (!m_window.isVisible() || !screen) {
        return;
    }
    // Before the window manager has framed the window, its frame is the guess: a window
    // placed at the screen's top then keeps room above it for the title bar to come.
    const QRect outer = m_window.geometry().marginsAdded(Decoration());
    const QPoint inside = PlaceInside(outer, screen->availableGeometry());
    if (inside != outer.topLeft()) {
        m_window.move(m_window.pos() + (inside - outer.topLeft()));
    }
}

}  // namespace imbrica
