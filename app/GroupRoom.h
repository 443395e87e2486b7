// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <vector>

#include "app/DialogTemplate.h"

class QWidget;

namespace imbrica {

// The template leaves a fixed room for a group box's caption; a style whose caption is
// taller (or whose frame is thicker) would draw its frame line through the first controls of
// the group. Each group's contents rectangle comes from the style through the group box's
// contents margins; where a control the group holds starts above it, a band of the missing
// height opens just above that control, and where one ends below it, a band opens under the
// group. widgets are the template's controls in order, rects their places in pixels.
// Returns how much lower the lowest control now ends.
int MakeRoomInGroups(const DialogTemplate& dialog, const std::vector<QWidget*>& widgets,
                     std::vector<QRect>& rects);

}  // namespace imbrica
