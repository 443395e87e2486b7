// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace imbrica {

// The window and image-area sizes for a frame.
struct FittedSizes {
    QSize window;     // client size of the window
    QSize imageArea;  // visible part of the image area; the picture scrolls within it
};

// The window grows by as much as the frame is wider than the image area was at start (never
// narrower than at start) and by the difference of heights (lower than at start for a lower
// frame), and the image area takes the frame's size. `limit` is the largest client size the
// screen has room for: where the window would pass it, the window stops at the limit and the
// image area gives up the difference, so the picture scrolls inside it.
// A picture that scrolls one way needs a scroll bar of `scrollBar` pixels across the other:
// the window grows by that much more where the screen has room, so that the picture is not
// cut by the bar and made to scroll the other way too.
FittedSizes FitWindowSizes(QSize startWindow, QSize startArea, QSize frame, QSize limit,
                           int scrollBar = 0);

// The largest client size a window can have on a screen whose free area is `available` when
// the window manager puts `decoration` (title bar and borders) around it.
QSize ClientRoom(const QRect& available, const QMargins& decoration);

// Where the outer frame `outer` of a window (decoration included) moves to lie inside the
// screen's free area: as little as it can; a frame larger than the area keeps its top-left
// corner, with the title bar, inside it. Returns the new top-left corner of the frame.
QPoint PlaceInside(const QRect& outer, const QRect& available);

}  // namespace imbrica
