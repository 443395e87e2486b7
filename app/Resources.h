// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace imbrica {

// String resources by number: 101 the about entry, 104 the progress window's default title.
// An empty string for any other number.
QString LoadResourceString(unsigned id);

// "Build: " with the time and date the program was built: "Build: 09:10:00, Mar  1 2024".
QString BuildLine();

// Icon 128, the application icon (32 x 32 and 16 x 16 pixels).
QIcon ApplicationIcon();
// Bitmap 134, the about box picture (160 x 160 pixels).
QPixmap AboutPicture();

}  // namespace imbrica
