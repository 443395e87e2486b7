// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting the window to the screen: the room its client area has under the window manager's
// frame, where the frame goes to lie inside the screen, and the scroll bars' room.
#include <QTest>

#include "app/WindowFit.h"

using namespace imbrica;

class WindowFitTest : public QObject {
    Q_OBJECT
private slots:
    void frameStaysOnTheScreen_data();
    void frameStaysOnTheScreen();
    void scrollBarsTakeTheirRoom_data();
    void scrollBarsTakeTheirRoom();
};

void WindowFitTest::frameStaysOnTheScreen_data() {
    QTest::addColumn<QRect>("screen");  // the free area, panels off
    QTest::addColumn<QSize>("client");  // as the fit asks for it
    QTest::addColumn<QPoint>("at");     // the frame's top-left corner before
    QTest::addColumn<QPoint>("after");
    // openbox: a 1-pixel border, a title bar of 24 pixels.
    const QRect fullHd(0, 0, 1920, 1080);
    const QRect laptop(0, 28, 1366, 740);  // a panel of 28 pixels on top
    QTest::newRow("fits where it is")
        << fullHd << QSize(800, 600) << QPoint(100, 50) << QPoint(100, 50);
    QTest::newRow("as large as the room, from the corner")
        << fullHd << QSize(1920 - 2, 1080 - 26) << QPoint(0, 0) << QPoint(0, 0);
    QTest::newRow("as large as the room, placed further in")
        << fullHd << QSize(1920 - 2, 1080 - 26) << QPoint(300, 200) << QPoint(0, 0);
    QTest::newRow("title bar above the panel")
        << laptop << QSize(800, 500) << QPoint(40, 0) << QPoint(40, 28);
    QTest::newRow("past the right and bottom")
        << laptop << QSize(800, 500) << QPoint(900, 400) << QPoint(1366 - 802, 28 + 740 - 526);
    QTest::newRow("past the left")
        << laptop << QSize(800, 500) << QPoint(-50, 100) << QPoint(0, 100);
}

void WindowFitTest::frameStaysOnTheScreen() {
    QFETCH(QRect, screen);
    QFETCH(QSize, client);
    QFETCH(QPoint, at);
    QFETCH(QPoint, after);
    const QMargins decoration(1, 25, 1, 1);
    // The fit never asks for more than the room, so the whole frame fits.
    const QSize room = ClientRoom(screen, decoration);
    QVERIFY(client.width() <= room.width() && client.height() <= room.height());
    const QSize outer = client.grownBy(decoration);
    const QPoint placed = PlaceInside(QRect(at, outer), screen);
    QCOMPARE(placed, after);
    QVERIFY(screen.contains(QRect(placed, outer)));
}

void WindowFitTest::scrollBarsTakeTheirRoom_data() {
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("limit");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("area");
    // Start: window 1000 x 400 around an area of 980 x 100; scroll bars 15 pixels.
    QTest::newRow("no scrolling, no room taken")
        << QSize(1100, 300) << QSize(1800, 900) << QSize(1120, 600) << QSize(1100, 300);
    QTest::newRow("scrolls down: the width takes the bar")
        << QSize(1100, 2000) << QSize(1800, 900) << QSize(1135, 900) << QSize(1115, 600);
    QTest::newRow("scrolls across: the height takes the bar")
        << QSize(3000, 300) << QSize(1800, 900) << QSize(1800, 615) << QSize(1780, 315);
    QTest::newRow("the bar down makes it scroll across too")
        << QSize(1775, 2000) << QSize(1800, 900) << QSize(1800, 900) << QSize(1780, 600);
    QTest::newRow("narrow picture: the start width holds the bar")
        << QSize(500, 2000) << QSize(1800, 900) << QSize(1000, 900) << QSize(515, 600);
}

void WindowFitTest::scrollBarsTakeTheirRoom() {
    QFETCH(QSize, frame);
    QFETCH(QSize, limit);
    QFETCH(QSize, window);
    QFETCH(QSize, area);
    const FittedSizes fitted = FitWindowSizes(QSize(1000, 400), QSize(980, 100), frame, limit, 15);
    QCOMPARE(fitted.window, window);
    QCOMPARE(fitted.imageArea, area);
}

QTEST_MAIN(WindowFitTest)
#include "WindowFitTest.moc"
