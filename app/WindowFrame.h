// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>

class QWidget;

namespace imbrica {

// The title bar and borders the window manager puts around a top-level window, and keeping
// them on the screen. A window is shown before the window manager has framed it: until then
// its frame is the window itself, and a window placed at the top of the screen has its title
// bar put above it. Each window keeps one of these and asks it again once framed.
class CWindowFrame {
public:
    explicit CWindowFrame(QWidget& window) : m_window(window) {}

    // The window manager's title bar and borders once it has framed the window, a guess from
    // the style before: a title bar of the style's height, or two lines of the window's font
    // where that is more, and thin borders.
    QMargins Decoration() const;

    // From the window's move event: true, once, when the window manager has just framed the
    // window, or framed it anew with other margins; Decoration() then gives them.
    bool JustFramed();

    // Moves the shown window as little as it can so that its whole frame (Decoration() around
    // it), title bar included, lies inside its screen's free area; a frame larger than the
    // area keeps its top-left corner, with the title bar, inside it.
    void KeepOnScreen();

private:
    QWidget& m_window;
    mutable QMargins m_known;  // the last frame margins the window manager gave
};

}  // namespace imbrica
