// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace imbrica {

// Where the control panel is: docked at the top (its template place), at the left or the right
// side of the picture, or floating in a window of its own.
enum class PanelPlace { Top, Left, Right, Floating };

// The name the place is remembered by: "top", "left", "right" or "floating".
QString PanelPlaceName(PanelPlace place);
// Top for a name it does not know.
PanelPlace PanelPlaceOf(const QString& name);

}  // namespace imbrica
