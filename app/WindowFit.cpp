// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowFit.h"

#include <algorithm>

namespace imbrica {

// Works out how large a window and its picture area become and where the window goes, from sizes
// and rectangles alone, with nothing kept between calls. ClientRoom gives the kind of size that
// FitWindowSizes takes as `limit`. The sizes may first grow past that limit; then the window is
// cut and the same overflow is taken off the picture area.
FittedSizes FitWindowSizes(QSize startWindow, QSize startArea, QSize frame, QSize limit,
                           int scrollBar) {
    const auto widthFor = [&](int pictureWidth) {
        return startWindow.width() + std::max(0, pictureWidth - startArea.width());
    };
    const auto heightFor = [&](int pictureHeight) {
        return startWindow.height() + pictureHeight - startArea.height();
    };
    int width = widthFor(frame.width());
    int height = heightFor(frame.height());
    if (scrollBar > 0) {
        // A bar one way can make the other way scroll too; two rounds settle both.
        bool across = false, down = false;
        // The flags only turn on. With a limit of 1000 x 700 and a bar of 10, a size of 1120 x 695
        // sets `across`; the height becomes 705, and the second round sets `down`.
        for (int round = 0; round < 2; ++round) {
            down = down || height > limit.height();
            across = across || width > limit.width();
            width = widthFor(frame.width() + (down ? scrollBar : 0));
            height = heightFor(frame.height() + (across ? scrollBar : 0));
        }
        frame += QSize(down ? scrollBar : 0, across ? scrollBar : 0);
    }
    FittedSizes fitted;
    fitted.window = QSize(std::min(width, limit.width()), std::min(height, limit.height()));
    fitted.imageArea = QSize(std::max(0, frame.width() - (width - fitted.window.width())),
                             std::max(0, frame.height() - (height - fitted.window.height())));
    return fitted;
}

QSize ClientRoom(const QRect& available, const QMargins& decoration) {
    return QSize(std::max(1, available.width() - decoration.left() - decoration.right()),
                 std::max(1, available.height() - decoration.top() - decoration.bottom()));
}

QPoint PlaceInside(const QRect& outer, const QRect& available) {
    // Right and bottom first, then left and top, so the top-left corner wins.
    int x = std::min(outer.left(), available.left() + available.width() - outer.width());
    int y = std::min(outer.top(), available.top() + available.height() - outer.height());
    // A frame 1200 wide on an area 1000 wide starting at 0 has x = -200 or less here and is
    // brought back to 0.
    x = std::max(x, available.left());
    y = std::max(y, available.top());
    return QPoint(x, y);
}

}  // namespace imbrica
