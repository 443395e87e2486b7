// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDockWidget>
#include <functional>

#include "app/PanelPlace.h"

class QMainWindow;
class QScrollArea;

namespace imbrica {

// The dock that holds the control panel. The panel keeps its size; where the dock has less
// room it scrolls inside it. At a side the panel folds: the "New vexel" half goes under the
// rest, so the dock is half as wide. Docked, the dock has no title bar of its own (the View
// menu moves and hides it); floating, it has the usual one, by which it can be dragged back.
class CControlDock : public QDockWidget {
    Q_OBJECT
public:
    // `foldX`: where the panel's second half begins, in panel pixels.
    CControlDock(QWidget* panel, int foldX, QMainWindow* host);

    PanelPlace Place() const { return m_place; }
    // Docks the panel at `place` (folded at a side) or floats it, and shows it. Floating, its
    // window takes `floatingGeometry` (from saveGeometry()) where one is given. A window of
    // its own is made once the main window is shown, so that the window system keeps it above
    // the main window.
    void PlaceAt(PanelPlace place, const QByteArray& floatingGeometry = {});
    bool IsFolded() const { return m_bFolded; }
    QScrollArea* Scroller() const { return m_pScroll; }
    // Gives the docked panel its whole length across the window where the window has room:
    // its width at a side, its height at the top (with the scroll bar's, where the window is
    // narrower than the panel). A window made larger gives its room to the picture; this
    // takes back what the panel lost when the window was smaller.
    void FitDockToPanel();
    // The whole panel as it lies at its place, and a scroll bar across the way it scrolls
    // where the dock is shorter than the panel: what the dock asks for.
    QSize PanelRoom() const;
    // The most of the window's length the docked panel takes (of its height at the top, of its
    // width at a side), so that the picture keeps a real share, two fifths, of the largest
    // window a small screen holds. The panel scrolls within the rest. `hostRoom` is the length
    // the window's docks and picture can have on the screen that way.
    static int MostOf(int hostRoom) { return hostRoom - hostRoom / 5 * 2; }
    // What the screen has room for: the window's docks and picture at their largest.
    void SetHostRoom(std::function<QSize()> hostRoom) { m_hostRoom = std::move(hostRoom); }

signals:
    void PlaceChanged();
    // Floating, its window was moved or resized.
    void FloatingMoved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FollowDocking();
    void Fold(bool folded);
    // The dock's largest size: the panel with its scroll bar, and no more than its share of
    // the window.
    void CapToShare();

    QMainWindow* m_pHost;
    QWidget* m_pPanel;
    QScrollArea* m_pScroll;
    int m_nFoldX;
    QSize m_unfolded;
    std::function<QSize()> m_hostRoom;
    bool m_bFolded = false;
    // Floating asked for before the main window was shown, and the place to float at.
    bool m_bFloatWhenShown = false;
    QByteArray m_floatingGeometry;
    PanelPlace m_place = PanelPlace::Top;
    QWidget* m_pNoTitle;
};

}  // namespace imbrica
