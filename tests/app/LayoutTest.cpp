// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls as template 102 lays them out, and the about box.
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QValidator>

#include "AppTestSupport.h"
#include "app/AboutDlg.h"
#include "app/AutoRadioButton.h"
#include "app/ControlIds.h"
#include "app/DialogTemplate.h"
#include "app/DialogUnits.h"
#include "app/Resources.h"

using namespace imbrica;

namespace {

// Kind is the widget class a test expects, kept apart from the template's own ControlKind so that
// the expectations don't lean on the code under test. IsKind maps each value to a Qt class.
enum Kind { Push, Radio, Check, Edit, Slider, Area, Group, Label };

// A place is a corner and a size, not two corners. The tests build a QRect from the same four
// numbers when they compare it with the template.
struct Rect {
    int x, y, w, h;
};

// One row of the expected table. An empty caption stands for a control without text. The tab field
// is the template's tab stop alone: radio buttons and nine of the check boxes carry false here,
// though Tab does reach them in the window, so tests of focus must add those two kinds themselves.
struct Expected {
    int id;
    Kind kind;
    const char* caption;
    bool tab;
    Rect place;  // dialog units
};

// Template 102 in template order with each control's place, written out from the window's
// description.
std::vector<Expected> ExpectedControls() {
    // The order of the entries matters as much as their content: ninetyFiveControlsInTemplateOrder
    // compares by index and tabOrderFollowsTemplate compares whole sequences. The table is built
    // in three parts, 33 entries here, 9 rows of 4 from the loop and 26 from the last list, which
    // makes 95.
    std::vector<Expected> e = {
        {kLoadImage, Push, "Load Image", true, {6, 11, 46, 11}},
        {kCreateTable, Push, "Create table", true, {107, 11, 46, 11}},
        {kHsiHue, Radio, "Hue", false, {92, 45, 24, 9}},
        {kHslHue, Radio, "Hue", false, {92, 58, 24, 9}},
        {kHsvHue, Radio, "Hue", false, {92, 71, 24, 9}},
        {kHsiSaturation, Radio, "Saturation", false, {128, 45, 40, 9}},
        {kHslSaturation, Radio, "Saturation", false, {128, 58, 40, 9}},
        {kHsvSaturation, Radio, "Saturation", false, {128, 71, 40, 9}},
        {kIntensity, Radio, "Intensity", false, {180, 45, 35, 9}},
        {kLightness, Radio, "Lightness", false, {180, 58, 41, 9}},
        {kValue, Radio, "Value", false, {180, 71, 35, 9}},
        {kVexel, Radio, "Vexel", false, {8, 130, 36, 14}},
        {kAverageRadio, Radio, "Average", false, {8, 166, 37, 15}},
        {kMinRadio, Radio, "Min", false, {49, 166, 24, 15}},
        {kMaxRadio, Radio, "Max", false, {77, 166, 24, 15}},
        {kMedianRadio, Radio, "Median", false, {105, 166, 36, 15}},
        {kBlockWidthSlider, Slider, "", true, {53, 145, 53, 15}},
        {kBlockHeightSlider, Slider, "", true, {129, 129, 13, 33}},
        {kShiftXSlider, Slider, "", true, {150, 145, 53, 15}},
        {kShiftYSlider, Slider, "", true, {226, 129, 14, 33}},
        {kThresholdEdit, Edit, "", true, {46, 96, 17, 12}},
        {kThresholdSlider, Slider, "", true, {64, 99, 104, 8}},
        {kLowerRadio, Radio, "Lower", false, {175, 100, 32, 15}},
        {kUpperRadio, Radio, "Upper", false, {175, 87, 32, 15}},
        {kBorderRadio, Radio, "Border", false, {208, 87, 32, 15}},
        {kAllShifts, Check, "All shifts", true, {208, 102, 35, 9}},
        {kRgbImage, Radio, "RGB image", false, {24, 46, 47, 13}},
        {kDouble, Push, "x 2", true, {160, 10, 26, 19}},
        {kReloadImage, Push, "Reload Image", true, {56, 11, 46, 11}},
        {kNewVexel, Radio, "New vexel", false, {259, 12, 47, 14}},
        {kBinsSlider, Slider, "", true, {318, 24, 113, 15}},
        {kNewUpper, Radio, "Upper", false, {452, 9, 32, 15}},
        {kNewLower, Radio, "Lower", false, {452, 22, 32, 15}},
    };
    // Each attribute row: centre slider, centre edit, width slider, width edit, the sliders on
    // the row's slider line and the edits on its edit line.
    const int rows[9][4] = {
        {1057, 1053, 1058, 1054}, {1059, 1061, 1060, 1062}, {1063, 1065, 1064, 1066},
        {1067, 1069, 1068, 1070}, {1071, 1073, 1072, 1074}, {1075, 1077, 1076, 1078},
        {1079, 1081, 1080, 1082}, {1083, 1085, 1084, 1086}, {1087, 1089, 1088, 1090}};
    // The rows are 13 units apart, and each edit line lies two units above its slider line, since
    // the edits are 12 units high and the sliders 8. The two thus share a middle: in the first row
    // 66 + 4 and 64 + 6 both give 70.
    const int sliderLines[9] = {66, 79, 92, 105, 118, 131, 144, 157, 170};
    const int editLines[9] = {64, 77, 90, 103, 116, 129, 142, 155, 168};
    // Within a row the order is slider, edit, slider, edit, across from x 305 to 474. For k = 1
    // this adds 1059 at (305, 79), 1061 at (396, 77), 1060 at (415, 79) and 1062 at (474, 77). The
    // ids don't rise within a row, so sorting the table by id would break the order tests.
    for (int k = 0; k < 9; ++k) {
        const auto& r = rows[k];
        e.push_back({r[0], Slider, "", true, {305, sliderLines[k], 86, 8}});
        e.push_back({r[1], Edit, "", true, {396, editLines[k], 14, 12}});
        e.push_back({r[2], Slider, "", true, {415, sliderLines[k], 54, 8}});
        e.push_back({r[3], Edit, "", true, {474, editLines[k], 14, 12}});
    }
    const std::vector<Expected> rest = {
        {kImageArea, Area, "", false, {2, 184, 492, 67}},
        {kColourModelsGroup, Group, "Colour models", false, {86, 36, 140, 46}},
        {kNewVexelGroup, Group, "New vexel", false, {249, 0, 245, 182}},
        {kBlockHeightEdit, Edit, "", true, {115, 144, 14, 12}},
        {kBlockWidthEdit, Edit, "", true, {73, 133, 14, 12}},
        {kThresholdLabel, Label, "Threshold:", false, {8, 98, 33, 11}},
        {kApproximationGroup, Group, "Upper/Lower approximation", false, {2, 82, 243, 34}},
        {kSizeGroup, Group, "Size", false, {51, 124, 94, 39}},
        {kShiftYEdit, Edit, "", true, {212, 144, 14, 12}},
        {kShiftXEdit, Edit, "", true, {170, 133, 14, 12}},
        {kShiftGroup, Group, "Shift", false, {148, 124, 94, 39}},
        {kVexelGroup, Group, "Vexel", false, {2, 118, 243, 64}},
        {1041, Check, "Hue", false, {257, 65, 24, 9}},
        {1042, Check, "Saturation", false, {257, 78, 40, 9}},
        {1043, Check, "Intensity", false, {257, 91, 35, 9}},
        {1044, Check, "Hue", false, {257, 104, 24, 9}},
        {1045, Check, "Saturation", false, {257, 117, 40, 9}},
        {1046, Check, "Lightness", false, {257, 130, 41, 9}},
        {1047, Check, "Hue", false, {257, 143, 24, 9}},
        {1048, Check, "Saturation", false, {257, 156, 40, 9}},
        {1049, Check, "Value", false, {257, 169, 35, 9}},
        {kBinsEdit, Edit, "", true, {337, 11, 14, 12}},
        {kSaveTable, Push, "Save Table", true, {442, 43, 46, 11}},
        {kDecision, Radio, "Decision", false, {409, 9, 38, 15}},
        {kKMeansBins, Check, "K-means bins", true, {260, 29, 53, 9}},
        {kEntropy, Check, "Entropy", true, {260, 42, 46, 12}},
    };
    // This part has to come after the attribute rows, because the image area follows the last
    // width edit in the template.
    e.insert(e.end(), rest.begin(), rest.end());
    return e;
}

// qobject_cast gives null for a widget of another class and for a null pointer, so the conversion
// to bool answers both cases with false. A subclass passes too, which is why an AutoRadioButton
// counts as Radio.
bool IsKind(QWidget* w, Kind kind) {
    switch (kind) {
        case Push:
            return qobject_cast<QPushButton*>(w);
        case Radio:
            return qobject_cast<QRadioButton*>(w);
        case Check:
            return qobject_cast<QCheckBox*>(w);
        case Edit:
            return qobject_cast<QLineEdit*>(w);
        case Slider:
            return qobject_cast<QSlider*>(w);
        case Area:
            return qobject_cast<QScrollArea*>(w);
        case Group:
            return qobject_cast<QGroupBox*>(w);
        case Label:
            return qobject_cast<QLabel*>(w);
    }
    // Reached only with a number outside the enum, which the cast from int in everyControl would
    // allow.
    return false;
}

// QAbstractButton covers push buttons, radio buttons and check boxes in one cast. Widgets of other
// classes, such as sliders and edits, give a null string, which QString compares as equal to the
// empty caption in the table. The text of an edit is therefore not looked at here.
QString Caption(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        return b->text();
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        return g->title();
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        return l->text();
    }
    return {};
}

}  // namespace

class LayoutTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and again before each data row, so a test may
    // change the window without affecting the next one.
    void init() { m_window = std::make_unique<test::WindowFixture>(); }
    // cleanup also runs after a failed check, so the window is gone before the next init and
    // before the application object ends.
    void cleanup() { m_window.reset(); }

    void everyControl_data();
    void everyControl();
    void ninetyFiveControlsInTemplateOrder();
    void tabOrderFollowsTemplate();
    void editStyles_data();
    void editStyles();
    void radioButtonsAreGroupsOfTheirOwn();
    void startState();
    void geometryFromDialogUnits();
    void captionsFitAndNothingOverlaps();
    void imageAreaIsLowestAndSpansWidth();
    void dialogUnitsOfTheFont();
    void aboutBox();
    void resourceStrings();

private:
    // Holds a window only between init and cleanup. Tests borrow pointers from it and must not
    // keep them beyond their own run.
    std::unique_ptr<test::WindowFixture> m_window;
};

// The id at the start of a row's name keeps the names apart, since captions such as "Hue" occur
// several times. The kind travels as an int, which needs no meta type registration, and is cast
// back in everyControl.
void LayoutTest::everyControl_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("tab");
    for (const Expected& e : ExpectedControls()) {
        QTest::addRow("%d %s", e.id, e.caption)
            << e.id << int(e.kind) << QString(e.caption) << e.tab;
    }
}

void LayoutTest::everyControl() {
    QFETCH(int, id);
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(bool, tab);
    // Controls are found by object name, "id" followed by the number, so 1057 is looked up as
    // "id1057". The other tests that search by name or read the id back rely on the same form.
    QWidget* w = m_window->dlg->findChild<QWidget*>(QStringLiteral("id%1").arg(id));
    QVERIFY(w);
    QVERIFY(IsKind(w, Kind(kind)));
    QCOMPARE(Caption(w), caption);
    // Only "Load Image" and the image area start enabled.
    QCOMPARE(w->isEnabled(), id == kLoadImage || id == kImageArea);
    // Besides the template's tab stops, Tab reaches every choice.
    QCOMPARE((w->focusPolicy() & Qt::TabFocus) != 0,
             tab || Kind(kind) == Radio || Kind(kind) == Check);
}

void LayoutTest::ninetyFiveControlsInTemplateOrder() {
    const DialogTemplate& t = MainWindowTemplate();
    const std::vector<Expected> expected = ExpectedControls();
    // Both sizes are checked before the loop because a failed QCOMPARE leaves the function. Past
    // this point index i is valid in both lists.
    QCOMPARE(t.controls.size(), size_t(95));
    QCOMPARE(expected.size(), size_t(95));
    for (size_t i = 0; i < expected.size(); ++i) {
        const ControlTemplate& c = t.controls[i];
        const Rect& place = expected[i].place;
        // The id is compared first, so a control that is missing or out of place shows up as a
        // wrong id and not as a puzzling difference in place.
        QCOMPARE(c.id, expected[i].id);
        QCOMPARE(QString::fromStdString(c.caption), QString(expected[i].caption));
        QCOMPARE(QRect(c.x, c.y, c.w, c.h), QRect(place.x, place.y, place.w, place.h));
    }
}

void LayoutTest::tabOrderFollowsTemplate() {
    std::vector<int> expected;
    for (const Expected& e : ExpectedControls()) {
        if (e.tab || e.kind == Radio || e.kind == Check) {
            expected.push_back(e.id);
        }
    }
    std::vector<int> visited;
    // The focus chain is a ring through all the widgets of the window, so the walk may start
    // anywhere. It starts at "Load Image" because that is the first entry of the expected list.
    QWidget* w = m_window->dlg->Control(kLoadImage);
    // The test stands at the end of the loop because the walk starts on the very widget that ends
    // it. The limit of 200 recorded ids, well above the 95 controls, stops the walk if the chain
    // comes back to other controls without reaching the start.
    do {
        if (w->focusPolicy() & Qt::TabFocus) {
            bool ok = false;
            // Cutting off the first two characters leaves the number of a name like "id1057".
            // Widgets with other names, such as Qt's inner ones, fail the conversion and are
            // passed over, as are ids below kImageArea.
            const int id = w->objectName().mid(2).toInt(&ok);
            if (ok && id >= kImageArea) {
                visited.push_back(id);
            }
        }
        w = w->nextInFocusChain();
    } while (w != m_window->dlg->Control(kLoadImage) && visited.size() < 200);
    QCOMPARE(visited, expected);
}

void LayoutTest::editStyles_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("frame");
    QTest::newRow("threshold") << int(kThresholdEdit) << false << true;
    QTest::newRow("block height") << int(kBlockHeightEdit) << true << false;
    QTest::newRow("block width") << int(kBlockWidthEdit) << true << false;
    QTest::newRow("shift y") << int(kShiftYEdit) << true << false;
    QTest::newRow("shift x") << int(kShiftXEdit) << true << false;
    QTest::newRow("bins") << int(kBinsEdit) << true << false;
    // AttributeRow counts from 1 to 9, unlike the index k in ExpectedControls. The first and the
    // last row stand for all nine here.
    QTest::newRow("centre row 1") << AttributeRow(1).centreEdit << false << true;
    QTest::newRow("width row 9") << AttributeRow(9).widthEdit << false << true;
}

void LayoutTest::editStyles() {
    QFETCH(int, id);
    QFETCH(bool, readOnly);
    QFETCH(bool, frame);
    QLineEdit* edit = m_window->dlg->Edit(id);
    QCOMPARE(edit->isReadOnly(), readOnly);
    QCOMPARE(edit->hasFrame(), frame);
    // The mask leaves out the vertical alignment flags, which may be set as well.
    QCOMPARE(edit->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // Digits only.
    QString text = QStringLiteral("12");
    // validate takes the text and the cursor position by reference and may change them, so both
    // have to be variables, and the text is set anew before each call.
    int pos = 0;
    QCOMPARE(edit->validator()->validate(text, pos), QValidator::Acceptable);
    text = QStringLiteral("1a");
    QCOMPARE(edit->validator()->validate(text, pos), QValidator::Invalid);
    // Invalid, not Intermediate, is required: a line edit refuses a keystroke that gives Invalid
    // but would let an Intermediate text such as a lone sign stand while typing.
    text = QStringLiteral("-1");
    QCOMPARE(edit->validator()->validate(text, pos), QValidator::Invalid);
}

void LayoutTest::radioButtonsAreGroupsOfTheirOwn() {
    // Every radio button of the window is one of these; the handlers do all exclusion. Two of
    // them side by side: a click checks one without unchecking the other, and a checked one
    // stays checked when clicked again.
    QWidget parent;
    // The common parent is the point of the test, as plain QRadioButtons with one parent exclude
    // each other by default. The parent is declared before the buttons so that it is destroyed
    // after them; the other way round it would delete its children, which live on the stack.
    AutoRadioButton first(QStringLiteral("First"), &parent);
    AutoRadioButton second(QStringLiteral("Second"), &parent);
    // Without the move both buttons would lie at the parent's corner, the second covering the
    // first.
    second.move(0, 40);
    parent.show();
    test::Click(&first);
    test::Click(&second);
    QVERIFY(first.isChecked());
    QVERIFY(second.isChecked());
    test::Click(&second);
    QVERIFY(second.isChecked());
    QVERIFY(qobject_cast<AutoRadioButton*>(m_window->dlg->Button(kAverageRadio)) != nullptr);
}

void LayoutTest::startState() {
    CImbricaDlg& dlg = *m_window->dlg;
    QVERIFY(dlg.IsButtonChecked(kAverageRadio));  // "Average"
    QVERIFY(dlg.IsButtonChecked(kDecision));      // "Decision"
    QCOMPARE(dlg.Slider(kBlockHeightSlider)->minimum(), 1);
    QCOMPARE(dlg.Slider(kBlockHeightSlider)->maximum(), 16);
    QCOMPARE(dlg.Slider(kBlockWidthSlider)->value(), 2);
    QCOMPARE(dlg.Slider(kShiftYSlider)->maximum(), 1);
    QCOMPARE(dlg.Slider(kShiftXSlider)->maximum(), 1);
    QCOMPARE(dlg.Slider(kThresholdSlider)->maximum(), 255);
    QCOMPARE(dlg.Slider(kThresholdSlider)->value(), 128);
    QCOMPARE(dlg.Slider(kBinsSlider)->minimum(), 1);
    QCOMPARE(dlg.Slider(kBinsSlider)->maximum(), 32);
    // Slider and edit are separate widgets, so value and text are both checked: 127 and 32 have to
    // be in place before any slider has been moved.
    for (int row = 1; row <= 9; ++row) {
        QCOMPARE(dlg.Slider(AttributeRow(row).centreSlider)->value(), 127);
        QCOMPARE(dlg.Slider(AttributeRow(row).centreSlider)->maximum(), 255);
        QCOMPARE(dlg.Slider(AttributeRow(row).widthSlider)->value(), 32);
        QCOMPARE(dlg.Slider(AttributeRow(row).widthSlider)->maximum(), 128);
        QCOMPARE(dlg.Edit(AttributeRow(row).centreEdit)->text(), QStringLiteral("127"));
        QCOMPARE(dlg.Edit(AttributeRow(row).widthEdit)->text(), QStringLiteral("32"));
    }
    QCOMPARE(dlg.Edit(kBlockHeightEdit)->text(), QStringLiteral("2"));
    QCOMPARE(dlg.Edit(kThresholdEdit)->text(), QStringLiteral("128"));
    QCOMPARE(dlg.Edit(kShiftYEdit)->text(), QStringLiteral("0"));
    QCOMPARE(dlg.Edit(kBinsEdit)->text(), QStringLiteral("1"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Imbrica"));
    QVERIFY(!dlg.ImageReady());
}

void LayoutTest::geometryFromDialogUnits() {
    CImbricaDlg& dlg = *m_window->dlg;
    // The layout's horizontal unit is at least the font's; the vertical one is the font's.
    const DialogUnits font = FontDialogUnits(dlg.font());
    const QWidget* area = dlg.Control(kImageArea);
    const QWidget* group = dlg.Control(kNewVexelGroup);
    // This turns the conversion of widths round: a width is units times the average character
    // width over 4, so 861 pixels for 492 units give 7. Whole pixels blur the result by 4/492 per
    // pixel, about 0.008, which the tolerance of 0.01 on the next line covers.
    const double cx = area->width() * 4.0 / 492;
    QVERIFY(cx >= font.averageCharWidth - 0.01);
    // Rounding to quarters removes that blur and gives back the unit the layout used. A width of
    // 892 pixels gives about 7.252, which becomes 7.25. The vertical unit is not derived, as it is
    // the font's own.
    DialogUnits units{std::round(cx * 4) / 4, font.fontHeight};
    // The template's client area lies between the menu bar and the status bar; the controls
    // sit on the panel at its top, the image area below it in the window itself.
    const QWidget* panel = dlg.Control(kLoadImage)->parentWidget();
    QCOMPARE(test::InWindow(panel).topLeft(),
             QPoint(0, dlg.findChild<QMenuBar*>("menuBar")->height()));
    // Where the style's group captions need more room than the template leaves, the controls
    // below move down and the groups grow; places across and sizes stay the template's.
    const QRect areaPlace = units.Rect(2, 184, 492, 67);
    const QRect areaInWindow = test::InWindow(area);
    const QPoint panelInWindow = test::InWindow(panel).topLeft();
    // The area's top is taken relative to the panel, as the template's y is, so the menu bar's
    // height drops out. What is left is how far the area has been pushed down, 0 if the captions
    // fit as they are.
    const int added = areaInWindow.y() - panelInWindow.y() - areaPlace.y();
    QVERIFY(added >= 0);
    // The client area is 496 by 253 units. The area ends at 494 across and 251 down, which leaves
    // two units on the right and below. Only the height takes in the added pixels; the width has
    // to match exactly.
    QCOMPARE(dlg.size(),
             QSize(units.X(496), dlg.findChild<QMenuBar*>("menuBar")->height() + units.Y(253) +
                                     added + dlg.findChild<QStatusBar*>("statusBar")->height()));
    QCOMPARE(areaInWindow, areaPlace.translated(panelInWindow + QPoint(0, added)));
    // The handle under the docked panel lies between it and the area.
    const int handle = dlg.DockHost()->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent,
                                                            nullptr, dlg.DockHost());
    QCOMPARE(panel->height() + handle, areaPlace.y() + added);
    const QRect groupPlace = units.Rect(249, 0, 245, 182);
    // The group starts at y 0, with nothing above it that could push it down, so its corner is
    // exact while its height may grow.
    QCOMPARE(group->geometry().topLeft(), groupPlace.topLeft());
    QCOMPARE(group->width(), groupPlace.width());
    QVERIFY(group->height() >= groupPlace.height());
    for (const auto& [id, place] : {std::pair{kThresholdSlider, units.Rect(64, 99, 104, 8)},
                                    std::pair{kBlockHeightSlider, units.Rect(129, 129, 13, 33)}}) {
        const QRect r = dlg.Control(id)->geometry();
        QCOMPARE(r.size(), place.size());
        QCOMPARE(r.x(), place.x());
        // How far a control moves depends on the groups above it, so only the range is fixed:
        // never above its template place, never further down than the image area moved.
        QVERIFY(r.y() >= place.y() && r.y() <= place.y() + added);
    }
    // A caption control keeps its place and height; only its width may grow.
    const QRect load = dlg.Control(kLoadImage)->geometry();
    QCOMPARE(load.x(), units.X(6));
    QVERIFY(load.y() >= units.Y(11) && load.y() <= units.Y(11) + added);
    // The height is the difference of two rounded edges, not a rounded 11 units. With a font
    // height of 15 the edges are 41.25 and 20.625, rounded to 41 and 21, so the height is 20,
    // while 11 units alone would give 21.
    QCOMPARE(load.height(), units.Y(22) - units.Y(11));
    QVERIFY(load.width() >= units.X(46));
}

void LayoutTest::captionsFitAndNothingOverlaps() {
    CImbricaDlg& dlg = *m_window->dlg;
    for (const ControlTemplate& c : MainWindowTemplate().controls) {
        QWidget* w = dlg.Control(c.id);
        if (c.kind == ControlKind::RadioButton || c.kind == ControlKind::CheckBox) {
            // The size hint counts the indicator and its spacing along with the text, so measuring
            // the caption alone would pass a button whose last letters are cut off.
            QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->objectName()));
        }
        if (c.kind == ControlKind::PushButton || c.kind == ControlKind::Label) {
            // For push buttons and labels only the text itself has to fit. A style's size hint for
            // a push button adds padding, which the template's width need not leave.
            const int text = QFontMetrics(w->font()).horizontalAdvance(Caption(w));
            QVERIFY2(w->width() >= text, qPrintable(w->objectName()));
        }
        if (c.kind == ControlKind::GroupBox) {
            // Every other control lies either inside a group box or outside it.
            for (const ControlTemplate& o : MainWindowTemplate().controls) {
                if (o.kind == ControlKind::GroupBox) {
                    continue;
                }
                const QRect r = test::InWindow(dlg.Control(o.id));
                // What is ruled out is a control that straddles a group's frame. Both rectangles
                // are taken in window coordinates, since the image area has a different parent
                // from the controls on the panel.
                QVERIFY2(test::InWindow(w).contains(r) || !test::InWindow(w).intersects(r),
                         qPrintable(w->objectName() + " " + dlg.Control(o.id)->objectName()));
            }
        }
    }
    // Controls apart in the template stay apart on the screen ("Upper" and "Lower" of the
    // approximation group overlap by two units in the template itself).
    const std::vector<ControlTemplate>& controls = MainWindowTemplate().controls;
    auto duRect = [](const ControlTemplate& c) { return QRect(c.x, c.y, c.w, c.h); };
    for (size_t i = 0; i < controls.size(); ++i) {
        // Starting at i + 1 takes each pair once and never compares a control with itself. Group
        // boxes are left out because they are meant to enclose others.
        for (size_t j = i + 1; j < controls.size(); ++j) {
            if (controls[i].kind == ControlKind::GroupBox ||
                controls[j].kind == ControlKind::GroupBox ||
                duRect(controls[i]).intersects(duRect(controls[j]))) {
                continue;
            }
            QVERIFY2(!test::InWindow(dlg.Control(controls[i].id))
                          .intersects(test::InWindow(dlg.Control(controls[j].id))),
                     qPrintable(QString::number(controls[i].id) + " " +
                                QString::number(controls[j].id)));
        }
    }
}

void LayoutTest::imageAreaIsLowestAndSpansWidth() {
    CImbricaDlg& dlg = *m_window->dlg;
    const QRect area = test::InWindow(dlg.Control(kImageArea));
    for (const ControlTemplate& c : MainWindowTemplate().controls) {
        if (c.id != kImageArea) {
            const QWidget* control = dlg.Control(c.id);
            // height() - 1 is the control's last pixel row, which must lie above the area's first
            // one. Mapping to the window makes the two comparable whatever the control's parent
            // is.
            QVERIFY(control->mapTo(&dlg, QPoint(0, control->height() - 1)).y() < area.top());
        }
    }
    // The dialog's own figures for the area have to agree with the real widget, in window
    // coordinates.
    QCOMPARE(dlg.AreaOrigin(), area.topLeft());
    QCOMPARE(dlg.StartAreaSize(), area.size());
}

void LayoutTest::dialogUnitsOfTheFont() {
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    const int advance = metrics.horizontalAdvance(
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    const DialogUnits units = FontDialogUnits(font);
    // The average of 52 letters, rounded half up.
    QCOMPARE(units.averageCharWidth, std::floor(advance / 52.0 + 0.5));
    QCOMPARE(units.fontHeight, metrics.height());
    // Across, a unit is a quarter of the average width, and down, an eighth of the height. So 46
    // units are 46 * 7 / 4 = 80.5 pixels and 11 units down are 11 * 14 / 8 = 19.25.
    DialogUnits seven{7, 14};
    QCOMPARE(seven.X(46), 81);  // 80.5 rounds up
    QCOMPARE(seven.X(4), 7);
    QCOMPARE(seven.Y(11), 19);    // 19.25
    QCOMPARE(seven.Y(253), 443);  // 442.75
}

void LayoutTest::aboutBox() {
    CAboutDlg about;
    QCOMPARE(about.windowTitle(), QStringLiteral("About Imbrica"));
    auto* build = about.findChild<QLabel*>(QStringLiteral("id1009"));
    QVERIFY(build);
    // The day is two characters wide, with a space before a single digit as the compiler's date
    // macro writes it, so a day below 10 has two spaces after the month.
    static const QRegularExpression line(
        QStringLiteral("^Build: \\d\\d:\\d\\d:\\d\\d, [A-Z][a-z]{2} [ 1-3]\\d \\d{4}$"));
    QVERIFY2(line.match(build->text()).hasMatch(), qPrintable(build->text()));
    // The box has not been shown yet, so the label must have its full width from the constructor
    // on.
    QVERIFY(build->width() >= QFontMetrics(build->font()).horizontalAdvance(build->text()));
    QStringList texts;
    for (QLabel* label : about.findChildren<QLabel*>()) {
        texts << label->text();
    }
    QVERIFY(texts.contains(QStringLiteral("Imbrica Version 1.0")));
    // The credit line names the licence, whole.
    QLabel* credit = nullptr;
    for (QLabel* label : about.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Free software, GPL-3.0-or-later")) {
            credit = label;
        }
    }
    QVERIFY(credit);
    QVERIFY(credit->width() >= QFontMetrics(credit->font()).horizontalAdvance(credit->text()));
    // What the program is made with, and nothing it is not.
    QVERIFY(texts.contains(
        QStringLiteral("Uses:\n - FFmpeg's libraries, libheif;\n - Qt; vector kernels.")));
    for (const QString& text : texts) {
        QVERIFY2(!text.contains(QStringLiteral("DirectX")), qPrintable(text));
    }
    // Every text lies inside the box's margins, as wide as the picture's on the left.
    const DialogUnits units = FontDialogUnits(about.font());
    const int margin = units.X(7);
    for (QLabel* label : about.findChildren<QLabel*>()) {
        // A label without text, such as one that holds a picture, has no line to measure and need
        // not keep the right margin.
        if (label->text().isEmpty()) {
            continue;
        }
        // right() is the last pixel inside the label, x + width - 1. In a box 300 wide with a
        // margin of 12 it may be 288 at most, one pixel into the margin, which leaves room for
        // rounding.
        QVERIFY2(label->geometry().right() < about.width() - margin + 1, qPrintable(label->text()));
        // Each line is measured by itself, because horizontalAdvance doesn't break a text at its
        // newlines and would add up the widths of all the lines.
        for (const QString& textLine : label->text().split('\n')) {
            QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(textLine) <= label->width(),
                     qPrintable(textLine));
        }
    }
    auto* ok = about.findChild<QPushButton*>(QStringLiteral("id1"));
    // The pointer is tested first, so a missing button fails the check instead of crashing in
    // isDefault.
    QVERIFY(ok && ok->isDefault());
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    about.show();
    // The box is shown without exec, so no event loop blocks the test. The click is handled before
    // mouseClick returns, and the result can be read at once.
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(about.result(), int(QDialog::Accepted));
}

void LayoutTest::resourceStrings() {
    QCOMPARE(LoadResourceString(101), QStringLiteral("&About Imbrica..."));
    QCOMPARE(LoadResourceString(104), QStringLiteral("Creating attributes"));
    // An id that has no string gives an empty one and not an error, so callers can't tell a
    // missing string from an empty one.
    QVERIFY(LoadResourceString(102).isEmpty());
    QCOMPARE(AboutPicture().size(), QSize(160, 160));
    // QIcon may return a smaller pixmap than asked for but doesn't scale up, so a full 32 by 32
    // result shows that the icon holds a picture at least that large.
    QCOMPARE(ApplicationIcon().pixmap(32, 32).size(), QSize(32, 32));
    QVERIFY(ApplicationIcon().availableSizes().contains(QSize(16, 16)));
}

// The generated main creates the application object before any test runs, which the widgets and
// QApplication::font need. The moc include after it is required because the Q_OBJECT class is
// defined in a source file and not in a header.
QTEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
