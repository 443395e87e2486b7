// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QRect>

namespace imbrica {

// Dialog units of a template font: a horizontal unit is a quarter of the font's average
// character width, a vertical unit an eighth of its height.
struct DialogUnits {
    double averageCharWidth = 4;  // pixels; the horizontal base unit
    int fontHeight = 8;           // pixels; the vertical base unit

    // x * averageCharWidth / 4 and y * fontHeight / 8, rounded to the nearest pixel.
    int X(int du) const;
    int Y(int du) const;
    // The edges are converted, not the sizes, so that controls that meet in dialog units
    // meet in pixels too, with no gap or overlap from rounding.
    QRect Rect(int x, int y, int w, int h) const {
        return QRect(X(x), Y(y), X(x + w) - X(x), Y(y + h) - Y(y));
    }
};

// The base units of a font: the average width of the 52 letters "a".."z", "A".."Z", computed as
// (advance / 26 + 1) / 2 in integers, so that it rounds half up; the height is the line height.
DialogUnits FontDialogUnits(const QFont& font);

}  // namespace imbrica
