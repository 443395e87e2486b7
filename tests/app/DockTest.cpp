// SPDX-License-Identifier: GPL-3.0-or-later
// The control panel's dock: its places from the View menu, hiding and showing it, its place
// remembered by the next window, and the picture's room when the window is made small.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "AppTestSupport.h"
#include "app/ControlDock.h"
#include "app/ControlIds.h"
#include "app/DialogTemplate.h"

using namespace imbrica;

Q_DECLARE_METATYPE(imbrica::PanelPlace)

namespace {

QAction* PlaceAction(const CImbricaDlg& dlg, PanelPlace place) {
    return dlg.findChild<QAction*>(QStringLiteral("actionControls") + PanelPlaceName(place));
}

// The rectangle of `widget` in `ancestor`'s coordinates.
QRect In(const QWidget* widget, const QWidget* ancestor) {
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// Lets the window and the dock lay themselves out after a change: the dock's fit to the panel
// and the layouts it sets off each come through the event queue.
void Settle() {
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
    }
}

// The picture's side has room and lies clear of the docked panel, and the image area shows
// some of the picture.
void VerifyPictureRoom(const CImbricaDlg& dlg) {
    const QWidget* host = dlg.DockHost();
    const QRect picture = In(host->findChild<QWidget*>(QStringLiteral("pictureSide")), host);
    const QRect dock = In(dlg.ControlDock(), host);
    QVERIFY(!picture.isEmpty());
    const CControlDock* control = dlg.ControlDock();
    if (control->isVisible() && !control->isFloating()) {
        QVERIFY(!picture.intersects(dock));
        // The dock takes no more of the window than the panel needs; the picture the rest.
        if (control->IsFolded()) {
            QVERIFY(dock.width() <= control->PanelRoom().width());
        } else {
            QVERIFY(dock.height() <= control->PanelRoom().height());
        }
    }
    QVERIFY(dlg.ImageArea()->viewport()->width() > 0);
    QVERIFY(dlg.ImageArea()->viewport()->height() > 0);
}

}  // namespace

class DockTest : public QObject {
    Q_OBJECT
private slots:
    void placeFromTheViewMenu_data();
    void placeFromTheViewMenu();
    void hideAndShow_data();
    void hideAndShow();
    void placeRemembered_data();
    void placeRemembered();
    void smallWindowReachesEveryControl_data();
    void smallWindowReachesEveryControl();
    void fitOnANarrowScreenIsLaidOutAtOnce();
    void pictureKeepsItsShareOfASmallScreen_data();
    void pictureKeepsItsShareOfASmallScreen();
};

void DockTest::placeFromTheViewMenu_data() {
    QTest::addColumn<PanelPlace>("place");
    QTest::addColumn<Qt::DockWidgetArea>("area");
    QTest::newRow("left") << PanelPlace::Left << Qt::LeftDockWidgetArea;
    QTest::newRow("right") << PanelPlace::Right << Qt::RightDockWidgetArea;
    QTest::newRow("floating") << PanelPlace::Floating << Qt::NoDockWidgetArea;
    QTest::newRow("back at the top") << PanelPlace::Top << Qt::TopDockWidgetArea;
}

void DockTest::placeFromTheViewMenu() {
    QFETCH(PanelPlace, place);
    QFETCH(Qt::DockWidgetArea, area);
    test::WindowFixture w(640, 480);
    w.Load();
    CImbricaDlg& dlg = *w.dlg;
    CControlDock* dock = dlg.ControlDock();
    const QSize unfolded = dlg.Control(kLoadImage)->parentWidget()->size();
    // Away and back, so that the top is reached from another place too.
    if (place == PanelPlace::Top) {
        PlaceAction(dlg, PanelPlace::Left)->trigger();
        Settle();
    }
    PlaceAction(dlg, place)->trigger();
    Settle();
    QCOMPARE(dock->Place(), place);
    QVERIFY(PlaceAction(dlg, place)->isChecked());
    QVERIFY(dock->isVisible());
    QCOMPARE(dock->isFloating(), place == PanelPlace::Floating);
    if (place != PanelPlace::Floating) {
        QCOMPARE(dlg.DockHost()->dockWidgetArea(dock), area);
    }
    const QWidget* panel = dlg.Control(kLoadImage)->parentWidget();
    const QSize viewport = dock->Scroller()->viewport()->size();
    const bool side = place == PanelPlace::Left || place == PanelPlace::Right;
    QCOMPARE(dock->IsFolded(), side);
    if (side) {
        // Folded: half as wide, the "New vexel" group under the rest; the dock shows the
        // panel's whole width, and the picture lies beside it on the side it is not.
        QVERIFY(panel->width() < unfolded.width() * 2 / 3);
        QVERIFY(viewport.width() >= panel->width());
        const QRect group = In(dlg.Control(kNewVexelGroup), panel);
        QVERIFY(group.top() >= In(dlg.Control(kVexelGroup), panel).bottom());
        const int pictureX = In(dlg.ImageArea(), &dlg).x();
        const int dockX = In(dock, &dlg).x();
        QCOMPARE(pictureX > dockX, place == PanelPlace::Left);
    } else {
        // Unfolded; at the top the whole panel in sight: the dock is not a pixel short.
        QCOMPARE(panel->size(), unfolded);
        if (place == PanelPlace::Top) {
            QVERIFY(viewport.width() >= unfolded.width());
            QVERIFY(viewport.height() >= unfolded.height());
        }
    }
    VerifyPictureRoom(dlg);
}

void DockTest::hideAndShow_data() {
    QTest::addColumn<PanelPlace>("place");
    QTest::addColumn<bool>("byShortcut");
    QTest::newRow("top, menu entry") << PanelPlace::Top << false;
    QTest::newRow("top, F9") << PanelPlace::Top << true;
    QTest::newRow("left, F9") << PanelPlace::Left << true;
    QTest::newRow("floating, menu entry") << PanelPlace::Floating << false;
}

void DockTest::hideAndShow() {
    QFETCH(PanelPlace, place);
    QFETCH(bool, byShortcut);
    test::WindowFixture w(640, 480);
    w.Load();
    CImbricaDlg& dlg = *w.dlg;
    CControlDock* dock = dlg.ControlDock();
    PlaceAction(dlg, place)->trigger();
    Settle();
    QAction* entry = dlg.ShowControlsAction();
    QCOMPARE(entry->shortcut(), QKeySequence(Qt::Key_F9));
    QVERIFY(entry->isChecked());
    const QSize area = dlg.ImageArea()->size();
    const auto toggle = [&] {
        if (byShortcut) {
            QVERIFY(test::Reactivate(dlg));
            QTest::keyClick(&dlg, Qt::Key_F9);
        } else {
            entry->trigger();
        }
        Settle();
    };
    toggle();
    QVERIFY(dock->isHidden());
    QVERIFY(!entry->isChecked());
    // Hidden, the docked panel's room goes to the picture.
    if (place != PanelPlace::Floating) {
        QVERIFY(dlg.ImageArea()->width() * dlg.ImageArea()->height() >
                area.width() * area.height());
    }
    VerifyPictureRoom(dlg);
    toggle();
    QVERIFY(dock->isVisible());
    QVERIFY(entry->isChecked());
    QCOMPARE(dock->Place(), place);
    QCOMPARE(dlg.ImageArea()->size(), area);
}

void DockTest::placeRemembered_data() {
    QTest::addColumn<PanelPlace>("place");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("left") << PanelPlace::Left << false;
    QTest::newRow("right, hidden") << PanelPlace::Right << true;
    QTest::newRow("floating") << PanelPlace::Floating << false;
    QTest::newRow("floating, hidden") << PanelPlace::Floating << true;
    QTest::newRow("top, hidden") << PanelPlace::Top << true;
}

void DockTest::placeRemembered() {
    // Floating, where the user left the panel's window.
    const QRect kFloatingPlace(40, 50, 600, 300);
    QFETCH(PanelPlace, place);
    QFETCH(bool, hidden);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QSettings settings(dir.filePath(QStringLiteral("imbrica.conf")), QSettings::IniFormat);
    {
        test::WindowFixture first(5, 3, &settings);
        PlaceAction(*first.dlg, place)->trigger();
        if (place == PanelPlace::Floating) {
            first.dlg->ControlDock()->setGeometry(kFloatingPlace);
        }
        if (hidden) {
            first.dlg->ShowControlsAction()->trigger();
        }
        Settle();
        first.dlg->close();
    }
    test::WindowFixture next(5, 3, &settings);
    Settle();
    CControlDock* dock = next.dlg->ControlDock();
    QCOMPARE(dock->Place(), place);
    QCOMPARE(dock->isHidden(), hidden);
    QCOMPARE(next.dlg->ShowControlsAction()->isChecked(), !hidden);
    QVERIFY(PlaceAction(*next.dlg, place)->isChecked());
    QCOMPARE(dock->IsFolded(), place == PanelPlace::Left || place == PanelPlace::Right);
    if (place == PanelPlace::Floating) {
        QCOMPARE(dock->geometry(), kFloatingPlace);
    }
}

void DockTest::smallWindowReachesEveryControl_data() {
    QTest::addColumn<PanelPlace>("place");
    QTest::addColumn<QSize>("size");
    // At the top of a window narrower than the panel the dock grows by the scroll bar across,
    // so that the panel scrolls that way only.
    QTest::addColumn<bool>("acrossOnly");
    QTest::newRow("top, 800 x 600") << PanelPlace::Top << QSize(800, 600) << true;
    QTest::newRow("left, 800 x 600") << PanelPlace::Left << QSize(800, 600) << false;
    QTest::newRow("right, 800 x 600") << PanelPlace::Right << QSize(800, 600) << false;
    // Smaller than the window can be: it stops at its smallest size.
    QTest::newRow("top, as small as it goes") << PanelPlace::Top << QSize(1, 1) << false;
    QTest::newRow("left, as small as it goes") << PanelPlace::Left << QSize(1, 1) << false;
}

void DockTest::smallWindowReachesEveryControl() {
    QFETCH(PanelPlace, place);
    QFETCH(QSize, size);
    QFETCH(bool, acrossOnly);
    test::WindowFixture w(4000, 3000);
    w.Load();
    CImbricaDlg& dlg = *w.dlg;
    PlaceAction(dlg, place)->trigger();
    Settle();
    dlg.resize(size);
    Settle();
    if (size.width() >= 800) {
        QCOMPARE(dlg.size(), size);
    }
    // The status bar shows a zoom, and the area shows some of the picture at it.
    QVERIFY(!dlg.findChild<QLabel*>("zoomLevel")->text().isEmpty());
    VerifyPictureRoom(dlg);
    // The panel scrolls over its whole size in the dock, and holds every control, so each
    // can be brought into sight; the keyboard's focus brings a button there.
    QScrollArea* scroller = dlg.ControlDock()->Scroller();
    const QWidget* panel = scroller->widget();
    const QSize viewport = scroller->viewport()->size();
    QVERIFY(viewport.width() + scroller->horizontalScrollBar()->maximum() >= panel->width());
    QVERIFY(viewport.height() + scroller->verticalScrollBar()->maximum() >= panel->height());
    if (acrossOnly) {
        QVERIFY(!scroller->verticalScrollBar()->isVisible());
        QCOMPARE(viewport.height(), panel->height());
    }
    for (const ControlTemplate& c : MainWindowTemplate().controls) {
        if (c.id != kImageArea) {
            QVERIFY2(panel->rect().contains(In(dlg.Control(c.id), panel)),
                     qPrintable(QString::number(c.id)));
        }
    }
    for (int id : {kLoadImage, kSaveTable}) {
        scroller->ensureWidgetVisible(dlg.Control(id), 0, 0);
        const QRect shown = In(dlg.Control(id), scroller->viewport());
        QVERIFY2(scroller->viewport()->rect().contains(shown) || shown.width() > viewport.width() ||
                     shown.height() > viewport.height(),
                 qPrintable(QString::number(id)));
    }
}

void DockTest::fitOnANarrowScreenIsLaidOutAtOnce() {
    // A screen narrower than the panel: the fitted window scrolls the panel across, and the
    // dock under it has the scroll bar's room as the load returns, not a turn of the event
    // loop later, when the picture would move under a pointer already over it.
    test::WindowFixture w;
    w.dlg->screenRoom = QSize(900, 700);
    w.SetPicture(2000, 1500);
    w.Load();
    QScrollArea* scroller = w.dlg->ControlDock()->Scroller();
    const QRect area = test::InWindow(w.dlg->ImageArea());
    QVERIFY(w.dlg->width() < scroller->widget()->width());
    QVERIFY(scroller->horizontalScrollBar()->isVisible());
    QCOMPARE(scroller->viewport()->height(), scroller->widget()->height());
    Settle();
    QCOMPARE(test::InWindow(w.dlg->ImageArea()), area);
    QVERIFY(!scroller->verticalScrollBar()->isVisible());
}

void DockTest::pictureKeepsItsShareOfASmallScreen_data() {
    QTest::addColumn<PanelPlace>("place");
    QTest::addColumn<QSize>("room");
    // The whole panel fits beside a real share of picture.
    QTest::addColumn<bool>("whole");
    // The client room a window has on these screens at scale 2 (683 x 384 and 960 x 540
    // logical pixels, less the title bar) and at scale 1. The folded panel is narrow enough
    // for three fifths of 960 pixels.
    QTest::newRow("top, 1366 x 768 at scale 2") << PanelPlace::Top << QSize(683, 360) << false;
    QTest::newRow("left, 1366 x 768 at scale 2") << PanelPlace::Left << QSize(683, 360) << false;
    QTest::newRow("top, 1920 x 1080 at scale 2") << PanelPlace::Top << QSize(960, 515) << false;
    QTest::newRow("left, 1920 x 1080 at scale 2") << PanelPlace::Left << QSize(960, 515) << true;
    QTest::newRow("top, 1366 x 768") << PanelPlace::Top << QSize(1366, 740) << true;
    QTest::newRow("left, 1366 x 768") << PanelPlace::Left << QSize(1366, 740) << true;
    QTest::newRow("top, 1920 x 1080") << PanelPlace::Top << QSize(1920, 1050) << true;
    QTest::newRow("left, 1920 x 1080") << PanelPlace::Left << QSize(1920, 1050) << true;
}

void DockTest::pictureKeepsItsShareOfASmallScreen() {
    QFETCH(PanelPlace, place);
    QFETCH(QSize, room);
    QFETCH(bool, whole);
    test::WindowFixture w;
    w.dlg->screenRoom = room;
    w.SetPicture(4000, 3000);
    w.Load();
    CImbricaDlg& dlg = *w.dlg;
    if (place != PanelPlace::Top) {
        PlaceAction(dlg, place)->trigger();
    }
    dlg.resize(room);
    Settle();
    const CControlDock* dock = dlg.ControlDock();
    const QWidget* host = dlg.DockHost();
    const QRect picture = In(host->findChild<QWidget*>(QStringLiteral("pictureSide")), host);
    const QSize panel = dock->Scroller()->widget()->size();
    const QSize viewport = dock->Scroller()->viewport()->size();
    VerifyPictureRoom(dlg);
    // Along the way the panel and the picture share the window: its height at the top, its
    // width at a side.
    const bool top = place == PanelPlace::Top;
    const int length = top ? host->height() : host->width();
    const int dockLength = top ? dock->height() : dock->width();
    const int pictureLength = top ? picture.height() : picture.width();
    if (whole) {
        // Nothing taken from a panel the screen has room for.
        QVERIFY(top ? viewport.height() >= panel.height() : viewport.width() >= panel.width());
    } else {
        // The panel scrolls within its share; the picture keeps the rest, two fifths of the
        // window less the handle between them.
        QVERIFY2(dockLength <= length * 3 / 5 + 2,
                 qPrintable(QStringLiteral("%1 of %2").arg(dockLength).arg(length)));
        QVERIFY2(pictureLength >= length * 2 / 5 - 10,
                 qPrintable(QStringLiteral("%1 of %2").arg(pictureLength).arg(length)));
        QVERIFY(top ? viewport.height() < panel.height() : viewport.width() < panel.width());
    }
    QVERIFY(dlg.ImageArea()->viewport()->height() > 0);
}

QTEST_MAIN(DockTest)
#include "DockTest.moc"
