// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <map>

class QWidget;

namespace imbrica {

// What the user is told about each control of the main window: a tooltip (what it does, its
// range, its shortcut), and for assistive technology a name (its caption, or for a slider or
// an edit what it sets) with the tooltip as its description.
struct ControlTip {
    QString name;
    QString tip;
};

// The tip of a main window control by its id; empty for an id the window does not have.
ControlTip MainWindowTip(int id);

// Attribute image `slot` (1 to 9) by its model, as the window's own new texts name it:
// "HSI model - Intensity". (The images' stored captions keep their historical wording.)
QString AttributeTitle(int slot);

// Gives every control in `controls` (by id) its tooltip, accessible name and description.
void ApplyControlTips(const std::map<int, QWidget*>& controls);

}  // namespace imbrica
