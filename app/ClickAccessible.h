// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>

class QAbstractButton;

namespace imbrica {

// What assistive technology sees of the window's radio buttons and check boxes: a radio
// button or a check box with its checked state, whose press and toggle actions are exactly a
// click. (The stock actions toggle the check state behind the window's back: nothing that
// handles a click runs, and a checked radio button would be unchecked.)
class CClickAccessible : public QAccessibleWidget {
public:
    CClickAccessible(QAbstractButton* button, QAccessible::Role role);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QAbstractButton* Button() const;
};

// Makes every AutoRadioButton and QCheckBox answer through CClickAccessible; once is enough.
void InstallClickAccessible();

}  // namespace imbrica
