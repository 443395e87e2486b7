// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology and the keyboard do with the window's choices: each accessible
// action and Space on a focused choice do exactly what a click does, and the choices are
// announced as radio buttons and check boxes with their checked state.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <set>
#include <vector>

#include "AppTestSupport.h"
#include "app/AutoRadioButton.h"
#include "app/ControlIds.h"
#include "app/DialogTemplate.h"

using namespace imbrica;

namespace {

// Builds pairs of windows through the same clicks, lets them differ in how the last choice is
// made, and compares what each window ends up with. A mouse-driven window supplies the expected
// result, so no expected picture or state list is stored. ChoiceWindow does the driving in its
// constructor; the tests then read control states and displayed pixels from both windows. Other
// tests work on one window, checking what it announces, where Tab stops and what a shortcut does
// before and after the table exists.
enum class Way { Mouse, PressAction, ToggleAction, Space, MenuEntry };

// A loaded noise frame with its attribute images, after the clicks of `before`, then `last`
// chosen the given way.
struct ChoiceWindow {
    test::WindowFixture w;
    ChoiceWindow(const std::vector<int>& before, int last, Way way) {
        // Each ChoiceWindow gets the same frame arguments, because the pixel comparisons only mean
        // something when both windows start from the same picture.
        w.SetFrame(test::NoiseFrame(12, 8, 5), 12, 8);
        w.Load();
        // The colour model views are disabled until this click, so a case that begins with
        // kIntensity depends on it.
        test::Click(w.dlg->Button(kCreateTable));
        for (int id : before) {
            test::Click(w.dlg->Button(id));
        }
        QAbstractButton* button = w.dlg->Button(last);
        switch (way) {
            case Way::Mouse:
                test::Click(button);
                break;
            case Way::PressAction:
            // Both accessible actions share this path and differ only in the name passed. doAction
            // returns nothing, so the name is first checked to be among those offered; otherwise a
            // missing action would show up only as a later mismatch.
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
            case Way::MenuEntry: {
                // The menu entry is found by its object name, "actionChoice" followed by the
                // control's id, so renaming the entries or changing that pattern makes the lookup
                // return null.
                auto* entry =
                    w.dlg->findChild<QAction*>(QStringLiteral("actionChoice%1").arg(last));
                QVERIFY(entry);
                // The entry shows the button's state before it is chosen.
                QCOMPARE(entry->isEnabled(), button->isEnabled());
                QCOMPARE(entry->isChecked(), button->isChecked());
                entry->trigger();
                // After the trigger the entry must still agree with its button, whether the choice
                // turned it on, turned it off or left it checked.
                QCOMPARE(entry->isChecked(), button->isChecked());
                break;
            }
            case Way::Space:
                // Qt gives a widget real keyboard focus only in the active window, and another
                // window may have been built just before, so the dialog is activated before the
                // button takes the focus.
                QVERIFY(test::Reactivate(*w.dlg));
                button->setFocus(Qt::TabFocusReason);
                QTest::keyClick(button, Qt::Key_Space);
                break;
        }
    }
};

}  // namespace

// Qt Test runs the private slots in declaration order, and a slot with a _data partner once for
// each of its rows. The class has no members, so each test builds its own windows and none depends
// on an earlier one.
class AccessibleActionsTest : public QObject {
    Q_OBJECT
private slots:
    void everyWayIsAClick_data();
    void everyWayIsAClick();
    void choicesAreAnnouncedWithTheirState();
    void arrowsMakeTheNextChoiceOfTheGroup_data();
    void arrowsMakeTheNextChoiceOfTheGroup();
    void tabReachesEveryChoice();
    void viewShortcutsAreClicks();
};

void AccessibleActionsTest::everyWayIsAClick_data() {
    QTest::addColumn<std::vector<int>>("before");
    QTest::addColumn<int>("last");
    // The way travels as a plain int, which needs no metatype declaration, and the test casts it
    // back to Way.
    QTest::addColumn<int>("way");
    // Each case lists the clicks made first, then the choice under test. "All shifts off" has
    // kAllShifts in both places, so the tested choice acts on a box already clicked once; "RGB
    // image, already checked" covers choosing a radio button that is on.
    const std::pair<const char*, std::pair<std::vector<int>, int>> kCases[] = {
        {"HSI intensity from RGB image", {{}, kIntensity}},
        {"RGB image, already checked", {{}, kRgbImage}},
        {"Vexel of intensity", {{kIntensity}, kVexel}},
        {"Lower", {{kIntensity, kVexel}, kLowerRadio}},
        {"All shifts on", {{kIntensity, kVexel, kUpperRadio}, kAllShifts}},
        {"All shifts off", {{kIntensity, kVexel, kUpperRadio, kAllShifts}, kAllShifts}},
        {"Median", {{kIntensity, kVexel}, kMedianRadio}},
        {"New vexel", {{}, kNewVexel}},
        {"a row box", {{kNewVexel}, AttributeRow(2).checkBox}},
        {"Entropy", {{kNewVexel, AttributeRow(2).checkBox}, kEntropy}},
    };
    const std::pair<const char*, Way> kWays[] = {{"press action", Way::PressAction},
                                                 {"toggle action", Way::ToggleAction},
                                                 {"Space", Way::Space},
                                                 {"View menu", Way::MenuEntry}};
    for (const auto& [name, c] : kCases) {
        for (const auto& [wayName, way] : kWays) {
            // The row box and Entropy are not tried through the menu. Ten cases in four ways make
            // 40 combinations, and leaving out these two gives 38 rows.
            const bool inMenu = c.second != AttributeRow(2).checkBox && c.second != kEntropy;
            if (way == Way::MenuEntry && !inMenu) {
                continue;
            }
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
    // "Create table" is not clicked here, so the loop meets disabled colour models as well as the
    // enabled "RGB image", and the press action check sees both cases.
    w.Load();
    int radios = 0;
    for (const ControlTemplate& c : MainWindowTemplate().controls) {
        QWidget* control = w.dlg->Control(c.id);
        // Choices are recognised by widget class, not by a list of ids, so a radio button or check
        // box added to the template is covered without a change here.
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
        // The accessible state is a bit field of an integer type; the cast gives QCOMPARE two
        // values of the same type.
        QCOMPARE(bool(iface->state().checked),
                 qobject_cast<QAbstractButton*>(control)->isChecked());
        QVERIFY2(!iface->text(QAccessible::Name).isEmpty(), qPrintable(id));
        // A disabled choice offers nothing to press.
        const QStringList actions = iface->actionInterface()->actionNames();
        QCOMPARE(actions.contains(QAccessibleActionInterface::pressAction()), control->isEnabled());
    }
    // Guards against a loop that passes because the casts matched next to nothing: at least 21
    // radio buttons must have been checked.
    QVERIFY(radios > 20);
    QVERIFY(QAccessible::queryAccessibleInterface(w.dlg->Control(kRgbImage))->state().checked);
}

// Down and Right step forward through a group, Up and Left step back, and the ends join, as the
// Left row and the Up row show.
void AccessibleActionsTest::arrowsMakeTheNextChoiceOfTheGroup_data() {
    QTest::addColumn<std::vector<int>>("before");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");  // the choice made, as if clicked; 0: none, nothing changes
    // The values are cast to int because the columns are declared int and Qt Test rejects a value
    // of another type.
    QTest::newRow("views: down to HSI hue")
        << std::vector<int>{} << int(kRgbImage) << int(Qt::Key_Down) << int(kHsiHue);
    QTest::newRow("views: left from RGB image goes round to New vexel")
        << std::vector<int>{} << int(kRgbImage) << int(Qt::Key_Left) << int(kNewVexel);
    QTest::newRow("views: right along the colour models")
        << std::vector<int>{kIntensity} << int(kIntensity) << int(Qt::Key_Right) << int(kHslHue);
    QTest::newRow("aggregates: down from Average")
        << std::vector<int>{kIntensity, kVexel} << int(kAverageRadio) << int(Qt::Key_Down)
        << int(kMinRadio);
    QTest::newRow("approximations: up from Upper goes round to Border")
        << std::vector<int>{kIntensity, kVexel, kUpperRadio} << int(kUpperRadio) << int(Qt::Key_Up)
        << int(kBorderRadio);
}

void AccessibleActionsTest::arrowsMakeTheNextChoiceOfTheGroup() {
    QFETCH(std::vector<int>, before);
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    ChoiceWindow clicked(before, to, Way::Mouse);
    // The starting button is clicked too, so it is its group's current choice when the key
    // arrives. The comparison below therefore also requires that this extra click leaves no trace
    // once the arrow has moved on.
    ChoiceWindow keyed(before, from, Way::Mouse);
    CImbricaDlg& dlg = *keyed.w.dlg;
    QVERIFY(test::Reactivate(dlg));
    dlg.Button(from)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dlg.Button(from), Qt::Key(key));
    // The focus has to move together with the choice, or the next arrow press would start from the
    // old button.
    QVERIFY(dlg.Button(to)->hasFocus());
    QCOMPARE(test::ControlStates(dlg), test::ControlStates(*clicked.w.dlg));
    QCOMPARE(test::DisplayPixels(dlg), test::DisplayPixels(*clicked.w.dlg));
}

void AccessibleActionsTest::tabReachesEveryChoice() {
    // Before "Create table" only "RGB image" of the views can be chosen: the arrows skip the
    // disabled colour models and change nothing.
    test::WindowFixture w(12, 8);
    w.Load();
    CImbricaDlg& dlg = *w.dlg;
    QVERIFY(test::Reactivate(dlg));
    dlg.Button(kRgbImage)->setFocus(Qt::TabFocusReason);
    const auto states = test::ControlStates(dlg);
    QTest::keyClick(dlg.Button(kRgbImage), Qt::Key_Down);
    QVERIFY(dlg.Button(kRgbImage)->hasFocus());
    QCOMPARE(test::ControlStates(dlg), states);

    // Tab goes through every enabled control, choices and unchecked boxes included.
    test::Click(dlg.Button(kCreateTable));
    // Tab passes over disabled controls, so "New vexel" is chosen to make the row boxes and the
    // bin options reachable.
    test::Click(dlg.Button(kNewVexel));
    QVERIFY(test::Reactivate(dlg));
    dlg.Control(kLoadImage)->setFocus(Qt::TabFocusReason);
    std::set<int> reached;
    // The tab order is a ring: presses past the last control start again and the set absorbs the
    // repeats. The count only has to cover one full round, so it must grow if the window ever
    // holds more stops than that.
    for (int i = 0; i < 200; ++i) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        // Drops the first two characters of the object name and reads the rest as the control id:
        // two letters followed by 1005 give 1005. A name without such a number gives 0, which
        // matches none of the ids looked for below.
        reached.insert(focus->objectName().mid(2).toInt());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // The list includes views that are not checked, such as kRgbImage and kHsiHue, since a plain
    // Qt radio group lets Tab stop only at its checked button. Rows 1 and 9 stand for the two ends
    // of the attribute rows.
    for (int id : std::initializer_list<int>{kRgbImage, kHsiHue, kValue, kNewVexel, kNewUpper,
                                             kDecision, AttributeRow(1).checkBox,
                                             AttributeRow(9).checkBox, kKMeansBins, kEntropy}) {
        QVERIFY2(reached.count(id), qPrintable(QString::number(id)));
    }
}

void AccessibleActionsTest::viewShortcutsAreClicks() {
    ChoiceWindow clicked({}, kIntensity, Way::Mouse);
    test::WindowFixture w;
    // Must match the frame that ChoiceWindow sets, or the final pixel comparison would fail for a
    // reason unrelated to the shortcut.
    w.SetFrame(test::NoiseFrame(12, 8, 5), 12, 8);
    w.Load();
    QVERIFY(test::Reactivate(*w.dlg));
    // Before "Create table" the intensity cannot be shown: Alt+3 does nothing.
    const auto before = test::ControlStates(*w.dlg);
    // The key goes to the dialog and not to a button, so only the window's shortcut can make the
    // choice.
    QTest::keyClick(w.dlg.get(), Qt::Key_3, Qt::AltModifier);
    QCOMPARE(test::ControlStates(*w.dlg), before);
    test::Click(w.dlg->Button(kCreateTable));
    QVERIFY(test::Reactivate(*w.dlg));
    // The same key now has to work, which shows that the earlier lack of effect came from the
    // disabled view and not from an unbound key.
    QTest::keyClick(w.dlg.get(), Qt::Key_3, Qt::AltModifier);
    QCOMPARE(test::ControlStates(*w.dlg), test::ControlStates(*clicked.w.dlg));
    QCOMPARE(test::DisplayPixels(*w.dlg), test::DisplayPixels(*clicked.w.dlg));
}

// Supplies main with the application object. The class uses Q_OBJECT inside a .cpp file, so its
// moc output is included below, after the class is defined.
QTEST_MAIN(AccessibleActionsTest)
#include "AccessibleActionsTest.moc"
