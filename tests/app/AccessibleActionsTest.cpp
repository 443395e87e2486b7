// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology and the keyboard do with the window's choices: each accessible
// action and Space on a focused choice do exactly what a click does, and the choices are
// announced as radio buttons and check boxes with their checked state.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QTest>
#include <vector>

#include "AppTestSupport.h"
#include "app/AutoRadioButton.h"
#include "app/DialogTemplate.h"

using namespace imbrica;

namespace {

enum class Way { Mouse, PressAction, ToggleAction, Space };

// A loaded noise frame with its attribute images, after the clicks of `before`, then `last`
// chosen the given way.
struct ChoiceWindow {
    test::WindowFixture w;
    ChoiceWindow(const std::vector<int>& before, int last, Way way) {
        w.SetFrame(test::NoiseFrame(12, 8, 5), 12, 8);
        w.Load();
        test::Click(w.dlg->Button(1003));
        for (int id : before) {
            test::Click(w.dlg->Button(id));
        }
        QAbstractButton* button = w.dlg->Button(last);
        switch (way) {
            case Way::Mouse:
                test::Click(button);
                break;
            case Way::PressAction:
            case Way::ToggleAction: {
                QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
                QAccessibleActionInterface* actions = iface->actionInterface();
                QVERIFY(actions);
                const QString action = way == Way::PressAction
                                           ? QAccessibleActionInterface::pressAction()
                                           : QAccessibleActionInterface::toggleAction();
                QVERIFY(actions->actionNames().contains(action));
                actions->doAction(action);
                break;
            }
            case Way::Space:
                QVERIFY(test::Reactivate(*w.dlg));
                button->setFocus(Qt::TabFocusReason);
                QTest::keyClick(button, Qt::Key_Space);
                break;
        }
    }
};

}  // namespace

class AccessibleActionsTest : public QObject {
    Q_OBJECT
private slots:
    void everyWayIsAClick_data();
    void everyWayIsAClick();
    void choicesAreAnnouncedWithTheirState();
};

void AccessibleActionsTest::everyWayIsAClick_data() {
    QTest::addColumn<std::vector<int>>("before");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("way");
    const std::pair<const char*, std::pair<std::vector<int>, int>> kCases[] = {
        {"HSI intensity from RGB image", {{}, 1006}},
        {"RGB image, already checked", {{}, 1008}},
        {"Vexel of intensity", {{1006}, 1011}},
        {"Lower", {{1006, 1011}, 1023}},
        {"All shifts on", {{1006, 1011, 1022}, 1036}},
        {"All shifts off", {{1006, 1011, 1022, 1036}, 1036}},
        {"Median", {{1006, 1011}, 1020}},
        {"New vexel", {{}, 1050}},
        {"a row box", {{1050}, AttributeRow(2).checkBox}},
        {"Entropy", {{1050, AttributeRow(2).checkBox}, 1094}},
    };
    const std::pair<const char*, Way> kWays[] = {{"press action", Way::PressAction},
                                                 {"toggle action", Way::ToggleAction},
                                                 {"Space", Way::Space}};
    for (const auto& [name, c] : kCases) {
        for (const auto& [wayName, way] : kWays) {
            QTest::addRow("%s, %s", name, wayName) << c.first << c.second << int(way);
        }
    }
}

void AccessibleActionsTest::everyWayIsAClick() {
    QFETCH(std::vector<int>, before);
    QFETCH(int, last);
    QFETCH(int, way);
    ChoiceWindow clicked(before, last, Way::Mouse);
    ChoiceWindow other(before, last, Way(way));
    // The same controls checked and enabled, and the same picture: the view switched.
    QCOMPARE(test::ControlStates(*other.w.dlg), test::ControlStates(*clicked.w.dlg));
    QCOMPARE(test::DisplayPixels(*other.w.dlg), test::DisplayPixels(*clicked.w.dlg));
    QCOMPARE(other.w.services.Texts(), clicked.w.services.Texts());
}

void AccessibleActionsTest::choicesAreAnnouncedWithTheirState() {
    test::WindowFixture w;
    w.Load();
    int radios = 0;
    for (const ControlTemplate& c : MainWindowTemplate().controls) {
        QWidget* control = w.dlg->Control(c.id);
        const bool radio = qobject_cast<AutoRadioButton*>(control) != nullptr;
        const bool box = qobject_cast<QCheckBox*>(control) != nullptr;
        if (!radio && !box) {
            continue;
        }
        radios += radio ? 1 : 0;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
        const QString id = QString::number(c.id);
        QCOMPARE(iface->role(), radio ? QAccessible::RadioButton : QAccessible::CheckBox);
        QVERIFY2(iface->state().checkable, qPrintable(id));
        QCOMPARE(bool(iface->state().checked),
                 qobject_cast<QAbstractButton*>(control)->isChecked());
        QVERIFY2(!iface->text(QAccessible::Name).isEmpty(), qPrintable(id));
        // A disabled choice offers nothing to press.
        const QStringList actions = iface->actionInterface()->actionNames();
        QCOMPARE(actions.contains(QAccessibleActionInterface::pressAction()), control->isEnabled());
    }
    QVERIFY(radios > 20);
    QVERIFY(QAccessible::queryAccessibleInterface(w.dlg->Control(1008))->state().checked);
}

QTEST_MAIN(AccessibleActionsTest)
#include "AccessibleActionsTest.moc"
