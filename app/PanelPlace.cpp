// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PanelPlace.h"

namespace imbrica {

QString PanelPlaceName(PanelPlace place) {
    switch (place) {
        case PanelPlace::Left:
            return QStringLiteral("left");
        case PanelPlace::Right:
            return QStringLiteral("right");
        case PanelPlace::Floating:
            return QStringLiteral("floating");
        // Top shares the final return, which also covers a value outside the enum.
        case PanelPlace::Top:
            break;
    }
    return QStringLiteral("top");
}

PanelPlace PanelPlaceOf(const QString& name) {
    // Matching through PanelPlaceName keeps both directions in step. A new place must join this
    // list, or its name reads back as Top.
    for (PanelPlace place : {PanelPlace::Left, PanelPlace::Right, PanelPlace::Floating}) {
        if (name == PanelPlaceName(place)) {
            return place;
        }
    }
    return PanelPlace::Top;
}

}  // namespace imbrica
