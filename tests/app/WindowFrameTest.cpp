// SPDX-License-Identifier: GPL-3.0-or-later
// The frame of the main window: the menu bar and its shortcuts, the status bar, the keys, and
// the focus after long work.
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QSet>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <functional>

#include "AppTestSupport.h"
#include "app/ControlIds.h"
#include "app/DialogTemplate.h"
#include "app/HistogramController.h"
#include "app/ImageView.h"
#include "app/SelectionMachine.h"
#include "app/StatusField.h"
#include "app/TickedSlider.h"

using namespace imbrica;

namespace {

// Drives the main window from outside, through menu actions, keys, mouse calls and button clicks,
// and checks what the user would see or be able to use afterwards. Each test builds its own
// WindowFixture, so no window or picture carries over from one test to the next. The tables of
// member pointers here tie menu entries to names and push buttons, and the helpers turn picture
// pixels into drags on the window. Answers for the file chooser must be queued before the command
// that opens it, and tests that send shortcuts first wait until the window is active.
struct Entry {
    const char* name;
    QAction* MenuActions::*action;
};

// Every entry whose enabled state follows a rule.
constexpr Entry kEntries[] = {
    {"open", &MenuActions::open},
    {"reload", &MenuActions::reload},
    {"saveTable", &MenuActions::saveTable},
    {"saveViewAs", &MenuActions::saveViewAs},
    {"createTable", &MenuActions::createTable},
    {"enlarge", &MenuActions::enlarge},
    {"crop", &MenuActions::crop},
    {"discardSelection", &MenuActions::discardSelection},
};

// The push button each entry stands for.
constexpr std::pair<QAction * MenuActions::*, int> kButtons[] = {
    {&MenuActions::open, kLoadImage},      {&MenuActions::reload, kReloadImage},
    {&MenuActions::saveTable, kSaveTable}, {&MenuActions::createTable, kCreateTable},
    {&MenuActions::enlarge, kDouble},
};

// Names come out in the order of kEntries, and QCOMPARE on string lists minds the order, so the
// lists in the data rows must keep that order too.
QStringList EnabledEntries(const CImbricaDlg& dlg) {
    QStringList on;
    for (const Entry& e : kEntries) {
        if ((dlg.Actions().*e.action)->isEnabled()) {
            on << QLatin1String(e.name);
        }
    }
    return on;
}

// The picture's pixel p as a client point of the window.
QPoint Client(const CImbricaDlg& dlg, QPoint p) {
    // The view's own corner is mapped into the window and p is added unscaled. This holds while
    // one picture pixel takes one screen pixel and the view is not scrolled.
    return dlg.ImageView()->mapTo(&dlg, QPoint(0, 0)) + p;
}

// Drags out a rectangle from a to b in client coordinates of the picture.
void DragOut(CImbricaDlg& dlg, QPoint a, QPoint b, bool release = true) {
    // A move to a goes before the press, as with a real mouse. With release set to false the drag
    // stays open at b, for tests that act in the middle of it.
    dlg.OnMouseMove(Client(dlg, a));
    dlg.OnLButtonDown(Client(dlg, a));
    dlg.OnMouseMove(Client(dlg, b));
    if (release) {
        dlg.OnLButtonUp(Client(dlg, b));
    }
}

}  // namespace

// Qt Test runs the private slots as tests, and runs a slot once per row when a slot of the same
// name with _data exists. A new test must therefore be declared here, and its data slot must match
// its name exactly.
class WindowFrameTest : public QObject {
    Q_OBJECT
private slots:
    void menusAndShortcuts_data();
    void menusAndShortcuts();
    void entriesFollowTheRules_data();
    void entriesFollowTheRules();
    void entriesRunTheirCommands();
    void shortcutsRunTheirCommands();
    void cropAndDiscardFollowTheSelection();
    void escapeDiscardsTheSelectionBeingDrawn();
    void quitClosesTheWindow();
    void aboutOpensTheAboutBox();
    void statusBarMessagesAndFields();
    void statusFieldsNeverOverlap_data();
    void statusFieldsNeverOverlap();
    void everyControlIsDescribed();
    void readOnlyEditsLookReadOnly();
    void darkPaletteShowsTicksAndDisabledEdits();
    void selectionOutlineShowsOnBlackAndWhite_data();
    void selectionOutlineShowsOnBlackAndWhite();
    void longWorkGivesTheFocusBack_data();
    void longWorkGivesTheFocusBack();
};

// The texts include the ampersands that mark the access keys, so moving a marker fails the row as
// well as changing a word. An empty QKeySequence means that the entry must have no shortcut at
// all.
void WindowFrameTest::menusAndShortcuts_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::newRow("Open") << "&File"
                          << "&Open..." << QKeySequence(Qt::CTRL | Qt::Key_O);
    QTest::newRow("Reload") << "&File"
                            << "Re&load" << QKeySequence(Qt::Key_F5);
    QTest::newRow("Save Table") << "&File"
                                << "&Save Table..." << QKeySequence(Qt::CTRL | Qt::Key_S);
    QTest::newRow("Save View As") << "&File"
                                  << "Save &View As..."
                                  << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    QTest::newRow("Quit") << "&File"
                          << "&Quit" << QKeySequence(Qt::CTRL | Qt::Key_Q);
    QTest::newRow("Create Table") << "&Image"
                                  << "&Create Table" << QKeySequence();
    QTest::newRow("Enlarge") << "&Image"
                             << "&Enlarge \u00d72" << QKeySequence();
    QTest::newRow("Crop") << "&Image"
                          << "C&rop to Selection" << QKeySequence();
    QTest::newRow("Discard") << "&Image"
                             << "&Discard Selection" << QKeySequence();
    QTest::newRow("About") << "&Help"
                           << "&About Imbrica" << QKeySequence(Qt::Key_F1);
}

// Looks the entry up by its menu's title and its own text, and passes on the first match. The
// order of the entries inside a menu is not checked, while the order of the menus is.
void WindowFrameTest::menusAndShortcuts() {
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    QFETCH(QKeySequence, shortcut);
    test::WindowFixture w;
    QStringList titles;
    for (QAction* a : w.dlg->findChild<QMenuBar*>("menuBar")->actions()) {
        titles << a->text();
    }
    QCOMPARE(titles, QStringList({"&File", "&Image", "&View", "&Help"}));
    for (QAction* a : w.dlg->findChild<QMenuBar*>("menuBar")->actions()) {
        if (a->text() != menu) {
            continue;
        }
        for (QAction* item : a->menu()->actions()) {
            if (item->text() == entry) {
                // An entry may have more shortcuts than the expected one, so the list is searched
                // instead of comparing the first. The message shows the entry's primary shortcut
                // on failure.
                QVERIFY2(shortcut.isEmpty() ? item->shortcuts().isEmpty()
                                            : item->shortcuts().contains(shortcut),
                         qPrintable(item->shortcut().toString()));
                return;
            }
        }
    }
    // Reached when no menu held the text, so a renamed or missing entry fails here instead of
    // passing unchecked.
    QFAIL("no such entry");
}

// The number in a row says how many steps of the script in entriesFollowTheRules run, from the
// first on. A step put in the middle shifts the rows after it.
void WindowFrameTest::entriesFollowTheRules_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<QStringList>("enabled");
    // Each row takes the steps of the one before it and one more.
    QTest::newRow("before a load") << 0 << QStringList{"open"};
    QTest::newRow("loaded") << 1
                            << QStringList{"open", "reload", "saveViewAs", "createTable",
                                           "enlarge"};
    QTest::newRow("attribute view") << 2 << QStringList{"open", "reload", "saveViewAs"};
    QTest::newRow("new vexel view")
        << 3 << QStringList{"open", "reload", "saveTable", "saveViewAs"};
    QTest::newRow("back to the frame")
        << 4 << QStringList{"open", "reload", "saveViewAs", "createTable", "enlarge"};
    QTest::newRow("rectangle shown")
        << 5 << QStringList{"open",    "reload", "saveViewAs",      "createTable",
                            "enlarge", "crop",   "discardSelection"};
    QTest::newRow("mosaic of the frame")
        << 6 << QStringList{"open",        "reload",  "saveViewAs",
                            "createTable", "enlarge", "discardSelection"};
}

// Replays the first steps of the script on a fresh window and then compares all the entries of
// kEntries at once. Row 3, for example, loads, creates the table and shows the hue, then shows the
// new vexel view, where saveTable comes on and createTable and enlarge go off.
void WindowFrameTest::entriesFollowTheRules() {
    QFETCH(int, steps);
    QFETCH(QStringList, enabled);
    test::WindowFixture w(40, 30);
    CImbricaDlg& dlg = *w.dlg;
    // The lambdas build on one another: the table can be created once a picture is loaded, and the
    // rectangle is drawn after the RGB image is back. There are six, so a row may ask for at most
    // 6 steps.
    const std::function<void()> script[] = {
        [&] { w.Load(); },
        [&] {
            test::Click(dlg.Button(kCreateTable));
            test::Click(dlg.Button(kHsiHue));
        },
        [&] { test::Click(dlg.Button(kNewVexel)); },
        [&] { test::Click(dlg.Button(kRgbImage)); },
        [&] {
            // The rectangle lies inside the 40 x 30 picture and has an area, so it turns on both
            // crop and discardSelection. The last step leaves it shown but switches to the mosaic,
            // where crop goes off again.
            DragOut(dlg, {5, 5}, {20, 15});
        },
        [&] { test::Click(dlg.Button(kVexel)); },
    };
    for (int i = 0; i < steps; ++i) {
        script[i]();
    }
    QCOMPARE(EnabledEntries(dlg), enabled);
    // The menu entry and its push button must agree in every state, so a rule applied to one of
    // them alone fails here even when the list above is right.
    for (const auto& [action, id] : kButtons) {
        QCOMPARE((dlg.Actions().*action)->isEnabled(), dlg.Control(id)->isEnabled());
    }
    // Entries that are always there to use.
    QVERIFY(dlg.Actions().quit->isEnabled());
    QVERIFY(dlg.Actions().about->isEnabled());
}

// Triggers the actions directly, without keys or menus, and reads the result from the window. The
// 6 x 4 picture makes the steps easy to tell apart: enlarging gives a width of 12, and reloading
// brings back 6.
void WindowFrameTest::entriesRunTheirCommands() {
    test::WindowFixture w(6, 4);
    CImbricaDlg& dlg = *w.dlg;
    // The answer is queued first because the open action asks for a file name while it runs.
    w.services.chooserAnswers.push_back("cat.jpg");
    dlg.Actions().open->trigger();
    QCOMPARE(dlg.FileName(), std::string("cat.jpg"));
    QVERIFY(dlg.ImageReady());

    dlg.Actions().enlarge->trigger();
    QCOMPARE(dlg.FrameSource()->Width(), 12);
    dlg.Actions().reload->trigger();
    QCOMPARE(dlg.FrameSource()->Width(), 6);

    // The enabled button and the filled first slot are checked together: the first shows that the
    // window took note of the table, the second that there is data behind it.
    dlg.Actions().createTable->trigger();
    QVERIFY(dlg.Control(kNewVexel)->isEnabled());
    QVERIFY(dlg.Slots()[0].GetData() != nullptr);

    // An entry that is off does nothing, like its button.
    const size_t choosers = w.services.chooserModes.size();
    // QAction::trigger does nothing on a disabled action, so the count of choosers opened must
    // stay as it was. Without the count, a chooser that was opened and cancelled would go
    // unnoticed.
    dlg.Actions().saveTable->trigger();
    QCOMPARE(w.services.chooserModes.size(), choosers);
    test::Click(dlg.Button(kNewVexel));
    dlg.Actions().saveTable->trigger();  // cancelled chooser
    QCOMPARE(w.services.chooserModes.back(), FileChooserMode::Save);
}

// Sends real key events, so it also covers the way from the key to the action, which
// entriesRunTheirCommands leaves out.
void WindowFrameTest::shortcutsRunTheirCommands() {
    test::WindowFixture w(6, 4);
    CImbricaDlg& dlg = *w.dlg;
    // Qt delivers window shortcuts in the active window; keys sent before the window is active
    // would be lost and the test would fail by chance.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    w.services.chooserAnswers.push_back("cat.jpg");
    QTest::keyClick(&dlg, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(dlg.FileName(), std::string("cat.jpg"));
    test::Click(dlg.Button(kDouble));
    QCOMPARE(dlg.FrameSource()->Width(), 12);
    // F5 works with the focus anywhere in the window, an edit included.
    dlg.Edit(kThresholdEdit)->setEnabled(true);
    // A disabled widget cannot take the focus, so the edit is enabled first, whatever the current
    // view has made of it.
    dlg.Edit(kThresholdEdit)->setFocus();
    QTest::keyClick(dlg.Edit(kThresholdEdit), Qt::Key_F5);
    QCOMPARE(dlg.FrameSource()->Width(), 6);
}

// Goes through the life of a selection: discarded, drawn backwards and cropped, without area, and
// left over from a larger picture. The order matters, since the crop shrinks the frame that the
// later drags are made on.
void WindowFrameTest::cropAndDiscardFollowTheSelection() {
    test::WindowFixture w(40, 30);
    CImbricaDlg& dlg = *w.dlg;
    w.Load();
    DragOut(dlg, {5, 5}, {20, 15});
    dlg.Actions().discardSelection->trigger();
    QVERIFY(!dlg.Selection().shown);
    QVERIFY(!dlg.Actions().crop->isEnabled());
    QVERIFY(!dlg.Actions().discardSelection->isEnabled());

    // The corners in any order: the normalised rectangle is cropped, as by the double-click.
    DragOut(dlg, {20, 15}, {5, 5});
    QVERIFY(dlg.Actions().crop->isEnabled());
    // The bytes are copied before the crop because the frame they are read from is replaced by it.
    const std::vector<uint8_t> frame(dlg.FrameSource()->Pixels(),
                                     dlg.FrameSource()->Pixels() + 40 * 30 * 3);
    dlg.Actions().crop->trigger();
    // The corners 5 and 20 give 20 - 5 = 15 columns, and 5 and 15 give 10 rows: the far corner
    // itself is not part of the crop.
    QCOMPARE(dlg.FrameSource()->Width(), 15);
    QCOMPARE(dlg.FrameSource()->Height(), 10);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 15 * 3; ++x) {
            // Both frames have rows without padding, 45 bytes for 15 pixels and 120 for 40. Byte x
            // of row y moves by 5 rows and 5 pixels of 3 bytes: for y = 2 and x = 4, byte 94 of
            // the crop must equal byte 7 * 120 + 15 + 4 = 859 of the copy.
            QCOMPARE(dlg.FrameSource()->Pixels()[y * 45 + x], frame[(y + 5) * 120 + 15 + x]);
        }
    }
    QVERIFY(!dlg.Selection().shown);
    QVERIFY(!dlg.Actions().crop->isEnabled());

    // A rectangle of no area cannot be cropped, and a rectangle left from a larger frame is
    // not cropped once it reaches past the frame.
    DragOut(dlg, {3, 3}, {3, 3});
    QVERIFY(dlg.Selection().shown);
    QVERIFY(!dlg.Actions().crop->isEnabled());
    dlg.Actions().discardSelection->trigger();
    // Inside the 15 x 10 frame left by the crop, so this rectangle can be cropped. It shows that
    // the one without area did not leave the entry off for good.
    DragOut(dlg, {2, 2}, {14, 9});
    QVERIFY(dlg.Actions().crop->isEnabled());
    // Brings the 40 x 30 picture back, so that the next rectangle can lie where a 20 x 20 picture
    // has no pixels.
    test::Click(dlg.Button(kReloadImage));
    DragOut(dlg, {30, 20}, {39, 29});
    w.SetPicture(20, 20);
    w.Load();
    // Loading the smaller picture keeps the rectangle from (30, 20) on the screen state but must
    // turn crop off, as it starts beyond the width of 20.
    QVERIFY(dlg.Selection().shown);
    QVERIFY(!dlg.Actions().crop->isEnabled());
}

// Escape ends a drag while the button is still down. The window must stay open, and the drag must
// not come back to life.
void WindowFrameTest::escapeDiscardsTheSelectionBeingDrawn() {
    test::WindowFixture w(40, 30);
    CImbricaDlg& dlg = *w.dlg;
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    w.Load();
    DragOut(dlg, {5, 5}, {20, 15}, false);
    QVERIFY(dlg.Selection().selecting);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.Selection().selecting);
    QVERIFY(!dlg.Selection().shown);
    // The mouse button comes up after Escape, as it would under the user's hand. This late release
    // must not finish the selection that was dropped.
    dlg.OnLButtonUp(Client(dlg, {20, 15}));
    QVERIFY(!dlg.Selection().shown);
    QVERIFY(dlg.isVisible());
}

void WindowFrameTest::quitClosesTheWindow() {
    test::WindowFixture w;
    QVERIFY(QTest::qWaitForWindowActive(w.dlg.get()));
    QTest::keyClick(w.dlg.get(), Qt::Key_Q, Qt::ControlModifier);
    // The window is asked after it has closed, so closing must hide it and leave the object to the
    // fixture.
    QVERIFY(!w.dlg->isVisible());
}

void WindowFrameTest::aboutOpensTheAboutBox() {
    test::WindowFixture w;
    QVERIFY(QTest::qWaitForWindowActive(w.dlg.get()));
    QString shown;
    // Set up before the key is sent, because the about box is modal and holds up the code that
    // opened it. The timer fires in the box's own event loop, notes the title and closes it, which
    // lets keyClick return.
    QTimer::singleShot(0, [&shown] {
        // Without a modal window the title stays empty, and the comparison below fails.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->windowTitle();
            modal->close();
        }
    });
    QTest::keyClick(w.dlg.get(), Qt::Key_F1);
    QCOMPARE(shown, QStringLiteral("About Imbrica"));
    // The push button the about box once had is gone: the Help menu is where it lives.
    QVERIFY(!w.dlg->Control(16));
}

void WindowFrameTest::statusBarMessagesAndFields() {
    test::WindowFixture w(6, 4);
    CImbricaDlg& dlg = *w.dlg;
    w.Load("/some/folder/cat.jpg");
    // The picture is loaded by its full path, but the message names the file without its folder.
    QCOMPARE(dlg.findChild<QStatusBar*>("statusBar")->currentMessage(),
             QStringLiteral("Loaded cat.jpg: 6 \u00d7 4 pixels"));
    test::Click(dlg.Button(kDouble));
    QCOMPARE(dlg.findChild<QStatusBar*>("statusBar")->currentMessage(),
             QStringLiteral("Enlarged: 12 \u00d7 8 pixels"));

    // Fields of the permanent area sit at the right end, in the order they were added.
    auto* first = new QLabel(QStringLiteral("x 1 y 2"));
    auto* second = new QLabel(QStringLiteral("gamma 0.5"));
    dlg.AddStatusField(first);
    dlg.AddStatusField(second);
    // Lets the layout run, as the positions of the two new labels mean nothing before it.
    QApplication::processEvents();
    const QPoint a = first->mapTo(dlg.findChild<QStatusBar*>("statusBar"), QPoint(0, 0));
    const QPoint b = second->mapTo(dlg.findChild<QStatusBar*>("statusBar"), QPoint(0, 0));
    QVERIFY(a.x() < b.x());
    QVERIFY(a.x() > dlg.findChild<QStatusBar*>("statusBar")->width() / 2);
    QVERIFY(b.x() + second->width() <= dlg.findChild<QStatusBar*>("statusBar")->width());
    dlg.ShowStatusMessage(QStringLiteral("hello"));
    // A temporary message hides the ordinary widgets of a status bar but not the permanent ones,
    // so this shows which kind the fields are.
    QVERIFY(first->isVisible());
}

void WindowFrameTest::statusFieldsNeverOverlap_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("view");  // the radio button of the view shown
    for (int width : {800, 1366, 1920}) {
        // Qt Test compares the type of each value with its column while the row is filled, so the
        // id is cast to the int that the column was declared with.
        QTest::addRow("%d, Lower", width) << width << int(kLowerRadio);
        QTest::addRow("%d, new vexel", width) << width << int(kNewVexel);
        QTest::addRow("%d, RGB image", width) << width << int(kRgbImage);
    }
}

// Fills the status bar with long texts at a given window width, then checks the place, the cut
// text, the tooltip and the accessible name of each field that shows something.
void WindowFrameTest::statusFieldsNeverOverlap() {
    QFETCH(int, width);
    QFETCH(int, view);
    test::WindowFixture w(12, 8);
    CImbricaDlg& dlg = *w.dlg;
    const QString path = QStringLiteral(
        "/home/someone/Pictures/a folder with a rather long name/and another one inside it/"
        "holiday-2026-08-14-the-lake-at-dawn.jpg");
    w.Load(path.toStdString());
    test::Click(dlg.Button(kCreateTable));
    // The Lower and new vexel views have an attribute chosen before the view's own button is
    // clicked below; the RGB image needs no such step.
    if (view == kLowerRadio) {
        test::Click(dlg.Button(kIntensity));
        test::Click(dlg.Button(kVexel));
    } else if (view == kNewVexel) {
        test::Click(dlg.Button(kNewVexel));
        test::Click(dlg.Button(AttributeRow(4).checkBox));
    }
    test::Click(dlg.Button(view));
    // Set after the clicks, since commands write messages of their own and would replace it.
    dlg.ShowStatusMessage(QStringLiteral("Loaded ") + path +
                          QStringLiteral(": 12 \u00d7 8 pixels"));
    dlg.findChild<QLabel*>("pixelReadout")
        ->setText(
            QStringLiteral("x 11 y 7 · RGB 255 255 255 · HSL 33 47 · mosaic 128 · decision 255"));
    dlg.HistogramView().Refresh();
    dlg.resize(width, dlg.height());
    QApplication::processEvents();

    QLabel* message = dlg.findChild<QLabel*>("messageField");
    QCOMPARE(message->text(), dlg.findChild<QStatusBar*>("statusBar")->currentMessage());
    std::vector<QLabel*> fields{
        message, dlg.findChild<QLabel*>("frameField"), dlg.findChild<QLabel*>("pixelReadout"),
        dlg.findChild<QLabel*>("zoomLevel"), dlg.HistogramView().MeasuresField()};
    // The histogram's measures must have text in the two attribute views. For the RGB image they
    // may be empty, and the loop then passes over the field.
    if (view != kRgbImage) {
        QVERIFY(!fields.back()->text().isEmpty());
    }
    std::vector<QRect> places;
    for (QLabel* field : fields) {
        if (!field->isVisible() || field->text().isEmpty()) {
            continue;
        }
        // All places are taken in the status bar's coordinates, so that fields with different
        // parents can be compared with each other and with the bar.
        const QRect place(field->mapTo(dlg.findChild<QStatusBar*>("statusBar"), QPoint(0, 0)),
                          field->size());
        QVERIFY2(dlg.findChild<QStatusBar*>("statusBar")->rect().contains(place),
                 qPrintable(field->objectName()));
        // Comparing with the fields already placed is enough: by the end of the loop each pair has
        // been tested once.
        for (const QRect& other : places) {
            QVERIFY2(!other.intersects(place), qPrintable(field->objectName()));
        }
        places.push_back(place);
        // What does not fit is cut with an ellipsis; the whole text is in the tooltip and is
        // what a screen reader reads.
        auto* status = qobject_cast<CStatusField*>(field);
        QVERIFY2(status, qPrintable(field->objectName()));
        const QString shown = status->ShownText();
        QVERIFY(shown == field->text() || shown.contains(QChar(0x2026)));
        QVERIFY(field->fontMetrics().horizontalAdvance(shown) <= field->contentsRect().width());
        // A tooltip event is made by hand and sent to the field, which spares the test the wait
        // for a resting pointer.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), field->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(field, &help);
        QCOMPARE(QToolTip::text(), field->text());
        QToolTip::hideText();
        QCOMPARE(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name),
                 field->text());
    }
    // Guards the skipping above: if fields were hidden to make room, the loop would have little to
    // check and would pass too easily.
    QVERIFY(places.size() >= (view == kRgbImage ? 3u : 4u));
    // The message keeps both ends of the path: where it starts and the file's name.
    const QString shownMessage = static_cast<CStatusField*>(message)->ShownText();
    QVERIFY(shownMessage.startsWith(QStringLiteral("Load")));
    QVERIFY(shownMessage.endsWith(QStringLiteral("pixels")));
}

// Walks the template from which the controls are listed, so a control added there without a
// tooltip or a name fails here, with its id in the message.
void WindowFrameTest::everyControlIsDescribed() {
    test::WindowFixture w;
    QSet<QString> names;
    for (const ControlTemplate& c : MainWindowTemplate().controls) {
        const QWidget* control = w.dlg->Control(c.id);
        const QString id = QString::number(c.id);
        QVERIFY2(!control->toolTip().isEmpty(), qPrintable(id));
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(id));
        QCOMPARE(control->accessibleDescription(), control->toolTip());
        if (c.kind == ControlKind::Slider || c.kind == ControlKind::Edit) {
            // A slider and its edit share a name; the three "Hue" captions do not.
            names.insert(control->accessibleName() + (c.kind == ControlKind::Slider ? "/s" : "/e"));
        } else if (c.kind == ControlKind::RadioButton || c.kind == ControlKind::CheckBox) {
            // A screen reader tells radio buttons and check boxes apart by name, so a name met
            // before fails. The keys of sliders and edits end in /s or /e and do not clash with
            // these.
            QVERIFY2(!names.contains(control->accessibleName()), qPrintable(id));
            names.insert(control->accessibleName());
        }
    }
    // Captions keep the text the user reads, without the key marker.
    QCOMPARE(w.dlg->Control(kLoadImage)->accessibleName(), QStringLiteral("Load Image"));
    QCOMPARE(w.dlg->Control(kThresholdLabel)->accessibleName(), QStringLiteral("Threshold"));
    QCOMPARE(w.dlg->Control(AttributeRow(4).widthSlider)->accessibleName(),
             QStringLiteral("HSL hue width"));
    QVERIFY(w.dlg->Control(kLoadImage)->toolTip().contains(QStringLiteral("Ctrl+O")));
}

void WindowFrameTest::readOnlyEditsLookReadOnly() {
    test::WindowFixture w;
    for (const ControlTemplate& c : MainWindowTemplate().controls) {
        auto* edit = qobject_cast<QLineEdit*>(w.dlg->Control(c.id));
        if (!edit) {
            continue;
        }
        // The comparison works in both directions: a read-only edit with the typed look fails, and
        // so does a typed edit with the window's background.
        const QPalette& p = edit->palette();
        // The value boxes of the sliders show the window's background; typed edits do not.
        QCOMPARE(p.color(QPalette::Active, QPalette::Base) ==
                     p.color(QPalette::Active, QPalette::Window),
                 edit->isReadOnly());
    }
    // Makes sure that at least one edit is read-only, so the loop above has seen that case.
    QVERIFY(w.dlg->Edit(kBlockHeightEdit)->isReadOnly());
}

void WindowFrameTest::darkPaletteShowsTicksAndDisabledEdits() {
    // A dark desktop whose disabled edits keep the enabled colours.
    const QPalette light = QApplication::palette();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, Qt::white);
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Text}) {
        dark.setColor(QPalette::Disabled, role, dark.color(QPalette::Active, role));
    }
    QApplication::setPalette(dark);
    const auto lightness = [](QColor c) { return c.lightness(); };
    {
        // The window is built after the dark palette is set and goes away with the inner block,
        // before the light one returns.
        test::WindowFixture w;
        w.Load();
        // The block width slider's ticks stand out from the window's background.
        auto* slider = qobject_cast<CTickedSlider*>(w.dlg->Slider(kBlockWidthSlider));
        QVERIFY(slider);
        const QColor tick = slider->TickColour();
        // The window's grey of 53 has a lightness of 53, and nothing can be 60 darker than that,
        // so the ticks must have a lightness of at least 113.
        QVERIFY(std::abs(lightness(tick) - lightness(dark.color(QPalette::Window))) >= 60);
        const QImage shot = slider->grab().toImage();
        int tickPixels = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                // Counts pixels of exactly the tick colour in the drawn slider. The colour alone
                // would not prove that any ticks are painted.
                tickPixels += QColor(shot.pixel(x, y)) == tick ? 1 : 0;
            }
        }
        QVERIFY2(tickPixels >= 20, qPrintable(QString::number(tickPixels)));

        // A disabled typed edit shows the window's background and greyed text.
        QLineEdit* edit = w.dlg->Edit(AttributeRow(1).centreEdit);
        QVERIFY(!edit->isEnabled());
        const QPalette& p = edit->palette();
        QCOMPARE(p.color(QPalette::Disabled, QPalette::Base), dark.color(QPalette::Window));
        QVERIFY(p.color(QPalette::Disabled, QPalette::Base) !=
                p.color(QPalette::Active, QPalette::Base));
        // With the active text at white, lightness 255, the greyed text must be at 195 or below.
        QVERIFY(std::abs(lightness(p.color(QPalette::Disabled, QPalette::Text)) -
                         lightness(p.color(QPalette::Active, QPalette::Text))) >= 60);
        const QImage box = edit->grab().toImage();
        // Reads a drawn pixel near the right edge at half height, to show that the painted box
        // follows the palette checked above.
        QCOMPARE(QColor(box.pixel(box.width() - 3, box.height() / 2)),
                 dark.color(QPalette::Window));
    }
    QApplication::setPalette(light);
}

void WindowFrameTest::selectionOutlineShowsOnBlackAndWhite_data() {
    QTest::addColumn<int>("grey");
    QTest::newRow("black picture") << 0;
    QTest::newRow("white picture") << 255;
}

void WindowFrameTest::selectionOutlineShowsOnBlackAndWhite() {
    QFETCH(int, grey);
    test::WindowFixture w(40, 30);
    // The even picture is set before the load, which then shows it, so every pixel that differs
    // from the grey comes from the outline.
    w.SetFrame(std::vector<uint8_t>(40 * 30 * 3, uint8_t(grey)), 40, 30);
    w.Load();
    DragOut(*w.dlg, {5, 5}, {25, 20});
    const QImage shown = w.dlg->ImageView()->grab().toImage();
    // The outline's two colours: each differs from the picture on one of them.
    QCOMPARE(QColor(shown.pixel(5, 5)), QColor(Qt::black));
    QCOMPARE(QColor(shown.pixel(6, 6)), QColor(Qt::white));
    QCOMPARE(QColor(shown.pixel(15, 5)), QColor(Qt::black));
    QCOMPARE(QColor(shown.pixel(15, 6)), QColor(Qt::white));
    // A point well inside the rectangle keeps the picture's own colour: the selection is outlined,
    // not filled. The points before it show a black line on row 5 and a white one on row 6, both
    // at the corner and along the top edge.
    QCOMPARE(QColor(shown.pixel(12, 12)), QColor(grey, grey, grey));
}

void WindowFrameTest::longWorkGivesTheFocusBack_data() {
    QTest::addColumn<bool>("table");
    QTest::newRow("Create table") << false;
    QTest::newRow("Save Table") << true;
}

// Both rows start a command with the space bar and expect the focus back on the button that was
// pressed. Saving first needs a table and the new vexel view, so that row creates one on the way.
void WindowFrameTest::longWorkGivesTheFocusBack() {
    QFETCH(bool, table);
    test::WindowFixture w(6, 4);
    CImbricaDlg& dlg = *w.dlg;
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    w.Load();
    QAbstractButton* button = dlg.Button(kCreateTable);
    if (table) {
        QTest::keyClick(button, Qt::Key_Space);
        // Creating the table has its own progress window, so the main window must be active again
        // before the next click.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        test::Click(dlg.Button(kNewVexel));
        button = dlg.Button(kSaveTable);
        // Writing to /dev/null lets the save run in full and leaves no file behind.
        w.services.chooserAnswers.push_back("/dev/null");
    }
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    // The progress window took the keyboard while the work ran; the window and the button
    // have it again.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // The cast gives both sides the type QWidget*, as QCOMPARE wants arguments of one type.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button));
}

// Makes the QApplication that widgets need and runs the tests. The moc include after it is needed
// because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(WindowFrameTest)
#include "WindowFrameTest.moc"
