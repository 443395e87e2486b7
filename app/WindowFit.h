#pragma once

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
FittedSizes FitWindowSizes(QSize startWindow, QSize startArea, QSize frame, QSize limit);

}  // namespace imbrica
