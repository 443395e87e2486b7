// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DialogUnits.h"

#include <QFontMetrics>
#include <cmath>

namespace imbrica {

// Turns the dialog units of a window template into pixels, scaling by two base units measured from
// a font.
int DialogUnits::X(int du) const {
    return int(std::lround(du * averageCharWidth / 4.0));
}

int DialogUnits::Y(int du) const {
    return int(std::lround(du * double(fontHeight) / 8.0));
}

DialogUnits FontDialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int advance = metrics.horizontalAdvance(
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    DialogUnits units;
    // An advance of 390 gives 15 a pair, then 8, which is 7.5 rounded up.
    units.averageCharWidth = (advance / 26 + 1) / 2;
    units.fontHeight = metrics.height();
    return units;
}

}  // namespace imbrica
