// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ClickAccessible.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRegularExpression>

#include "app/AutoRadioButton.h"

namespace imbrica {

namespace {

// Qt calls this with the class name of the object, then with those of its base classes, until a
// factory answers. Returning null passes the question on.
QAccessibleInterface* ClickFactory(const QString& className, QObject* object) {
    // Taken from the meta-object because the name Qt passes includes the namespace.
    if (className == QLatin1String(AutoRadioButton::staticMetaObject.className())) {
        return new CClickAccessible(static_cast<AutoRadioButton*>(object),
                                    QAccessible::RadioButton);
    }
    if (className == QLatin1String("QCheckBox")) {
        return new CClickAccessible(static_cast<QCheckBox*>(object), QAccessible::CheckBox);
    }
    return nullptr;
}

}  // namespace

CClickAccessible::CClickAccessible(QAbstractButton* button, QAccessible::Role role)
    : QAccessibleWidget(button, role) {}

QAbstractButton* CClickAccessible::Button() const {
    return static_cast<QAbstractButton*>(widget());
}

QString CClickAccessible::text(QAccessible::Text t) const {
    QString text = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && text.isEmpty()) {
        // The caption without its mnemonic mark.
        text = Button()->text();
        // Removes each ampersand not followed by another: "&Open" becomes "Open", and "A && B"
        // keeps its first one and becomes "A & B".
        text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    }
    return text;
}

QAccessible::State CClickAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = Button()->isChecked();
    return s;
}

QStringList CClickAccessible::actionNames() const {
    QStringList names = QAccessibleWidget::actionNames();
    // A disabled button offers neither press nor toggle, which matches doAction() ignoring them
    // then.
    if (widget()->isEnabled()) {
        names << pressAction() << toggleAction();
    }
    return names;
}

void CClickAccessible::doAction(const QString& actionName) {
    if (actionName == pressAction() || actionName == toggleAction()) {
        if (widget()->isEnabled()) {
            // click() goes through nextCheckState() and emits clicked(), as a mouse click does;
            // setChecked() would emit only toggled().
            Button()->click();
        }
        // Both names end here even when the button is disabled, so the base class never handles
        // them.
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList CClickAccessible::keyBindingsForAction(const QString& actionName) const {
    if (actionName == pressAction() || actionName == toggleAction()) {
        return {QStringLiteral("Space")};
    }
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

void InstallClickAccessible() {
    // The static's initialiser runs on the first call only, so later calls do not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(ClickFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace imbrica
