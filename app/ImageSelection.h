// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <optional>

#include "app/SelectionMachine.h"
#include "frame/FrameRect.h"

namespace imbrica {

class CImbricaDlg;

// The region selection on the image area: the rectangle the mouse draws and shows on the
// colour frame, its cursor and its crop. The window's mouse handlers hand their events here
// in client coordinates; the selection state machine decides, and this part acts on what it
// asks for (repaints, the cursor, the crop).
//
// Coordinates. The machine takes the pointer in the image view's pixels (the picture as shown,
// its top-left pixel at (0, 0) whatever the image area has scrolled to) and keeps the
// rectangle in frame pixels, so a rectangle stays on its pixels at every zoom and scroll, and
// the crop is the same frame rectangle at any zoom.
class CImageSelection {
public:
    explicit CImageSelection(CImbricaDlg& dlg) : m_dlg(dlg) {}

    // Hands the mouse events of the window, its image area and the image view to the window's
    // handlers, with tracking, so moves without a button pressed reach them too.
    void RouteMouse();

    void OnLButtonDown(QPoint client);
    void OnLButtonUp();
    void OnMouseMove(QPoint client);
    void OnRButtonDown();
    // True when it cropped.
    bool OnLButtonDblClk();
    // Shows the cursor of the selection state on the image area; true when it set one.
    bool OnSetCursor();

    // The shown rectangle as a crop in frame pixels, when the colour frame is on view and the
    // rectangle is not empty and lies inside the frame.
    std::optional<FrameRect> Crop() const;
    // Crops the frame to the shown rectangle, as the double-click inside it does; false when
    // nothing was cropped.
    bool CropToSelection();
    // Discards the rectangle being drawn or shown, as the right button does.
    void Discard();
    // The shown rectangle goes (an attribute image shows none).
    void DropShown();

    SelectionState State() const { return m_selection; }
    // A rectangle is being drawn or shown.
    bool Active() const { return m_selection.selecting || m_selection.shown; }
    // Where the rectangle is drawn in the image view.
    QRect Outline() const;
    // A point of the window's client area in the image view's pixels.
    QPoint ToView(QPoint client) const;

private:
    SelectionScale Scale() const;
    // The part of the picture the image area shows, in the image view's pixels.
    FrameRect VisibleArea() const;
    void Apply(CSelectionMachine& machine);
    bool CropTo(const FrameRect& crop, CSelectionMachine& machine);

    CImbricaDlg& m_dlg;
    SelectionState m_selection;
};

}  // namespace imbrica
