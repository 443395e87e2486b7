// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AutoRadioButton.h"

namespace imbrica {

// With Qt's sibling exclusion off and each click setting the check, no click here unchecks
// anything.
AutoRadioButton::AutoRadioButton(const QString& text, QWidget* parent)
    : QRadioButton(text, parent) {
    setAutoExclusive(false);
}

void AutoRadioButton::nextCheckState() {
    setChecked(true);
}

}  // namespace imbrica
