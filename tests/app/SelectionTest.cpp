// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse selection and the crop in the main window, driven through the window's own
// event path (the window handle), so presses, moves and double-clicks reach the window the way
// the platform delivers them. Points are given relative to the image origin.
#include <QAbstractButton>
#include <QAction>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QWindow>
#include <vector>

#include "AppTestSupport.h"
#include "app/ControlIds.h"
#include "app/DialogTemplate.h"
#include "app/ImageView.h"
#include "app/SelectionMachine.h"

using namespace imbrica;

namespace {

// The scripted picture: gradient pixel (x, y) is blue x, green y, red x + y (bytes wrap).
constexpr int kWidth = 200;
constexpr int kHeight = 100;

// Frame pixels [left, right) x [top, bottom) of a gradient frame of that width.
std::vector<uint8_t> GradientBlock(int width, int height, int left, int top, int right,
                                   int bottom) {
    const std::vector<uint8_t> frame = test::GradientFrame(width, height);
    std::vector<uint8_t> block;
    for (int y = top; y < bottom; ++y) {
        const auto row = frame.begin() + 3 * (y * width + left);
        block.insert(block.end(), row, row + 3 * (right - left));
    }
    return block;
}

std::vector<uint8_t> Frame(const CImbricaDlg& dlg) {
    const CFrameSource& source = *dlg.FrameSource();
    return std::vector<uint8_t>(source.Pixels(),
                                source.Pixels() + 3 * source.Width() * source.Height());
}

// The mouse on the window: each point is relative to the picture's pixel (0, 0) as the image
// area shows it now.
struct Mouse {
    test::TestDlg& dlg;

    QWindow* Window() const { return dlg.windowHandle(); }
    QPoint Client(QPoint image) const { return dlg.ImageView()->mapTo(&dlg, QPoint(0, 0)) + image; }
    void Move(QPoint p) const { QTest::mouseMove(Window(), Client(p)); }
    void Press(QPoint p) const { QTest::mousePress(Window(), Qt::LeftButton, {}, Client(p)); }
    void Release(QPoint p) const { QTest::mouseRelease(Window(), Qt::LeftButton, {}, Client(p)); }
    void Right(QPoint p) const { QTest::mouseClick(Window(), Qt::RightButton, {}, Client(p)); }
    // Press, release, double-click, release.
    void DoubleClick(QPoint p) const {
        QTest::mouseDClick(Window(), Qt::LeftButton, {}, Client(p));
    }
    void Drag(QPoint from, QPoint to) const {
        Move(from);
        Press(from);
        Move(to);
        Release(to);
    }

    // Script steps separated by ';': move X Y, down X Y, up X Y, right X Y, dbl X Y,
    // click ID (a button clicked on the button itself).
    void Run(const QString& script) const {
        for (const QString& step : script.split(';', Qt::SkipEmptyParts)) {
            const QStringList words = step.split(' ', Qt::SkipEmptyParts);
            const QString& verb = words.at(0);
            const QPoint p =
                words.size() >= 3 ? QPoint(words[1].toInt(), words[2].toInt()) : QPoint();
            if (verb == "move") {
                Move(p);
            } else if (verb == "down") {
                Press(p);
            } else if (verb == "up") {
                Release(p);
            } else if (verb == "right") {
                Right(p);
            } else if (verb == "dbl") {
                DoubleClick(p);
            } else if (verb == "click") {
                test::Click(dlg.Button(words.at(1).toInt()));
            } else {
                qFatal("unknown step %s", qPrintable(step));
            }
        }
    }
};

// The selection rectangle in frame pixels, corners as kept.
QRect RelativeRect(const CImbricaDlg& dlg) {
    const FrameRect r = dlg.Selection().rect;
    return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

Qt::CursorShape AreaCursor(const CImbricaDlg& dlg) {
    return dlg.ImageArea()->viewport()->cursor().shape();
}

// The rectangle from image point (10, 20) to (110, 70), released, the pointer inside it.
const QString kWorked = "move 10 20; down 10 20; move 110 70; up 110 70; move 60 45";

}  // namespace

class SelectionTest : public QObject {
    Q_OBJECT
private slots:
    void mouseSequences_data();
    void mouseSequences();
    void outlineAlongTheInside();
    void cropOfTheWorkedExample();
    void cropResetsTheControls();
    void cropThenDoubleSizeAndReload();
    void secondCropWorksOnTheCroppedFrame();
    void scrolledAreaKeepsTheRectangleOnItsPixels();
    void rectangleFromALargerFrame_data();
    void rectangleFromALargerFrame();
    void droppedRectangleLeavesNothingBehind_data();
    void droppedRectangleLeavesNothingBehind();
};

void SelectionTest::mouseSequences_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("state");
    QTest::addColumn<QRect>("rect");  // corner 1 to corner 2 as kept, relative to the origin
    QTest::addColumn<bool>("shown");
    QTest::addColumn<Qt::CursorShape>("cursor");
    const auto corners = [](int l, int t, int r, int b) {
        return QRect(QPoint(l, t), QPoint(r, b));
    };

    QTest::newRow("press and release without moving")
        << "move 50 50; down 50 50; up 50 50" << 0 << corners(50, 50, 50, 50) << true
        << Qt::CrossCursor;
    QTest::newRow("zero size: within 3 pixels is its top line")
        << "move 50 50; down 50 50; up 50 50; move 51 52" << 1 << corners(50, 50, 50, 50) << true
        << Qt::SizeVerCursor;
    QTest::newRow("dragging out") << "move 10 20; down 10 20; move 110 70" << 0
                                  << corners(10, 20, 110, 70) << false << Qt::CrossCursor;
    QTest::newRow("the top line dragged past the bottom one")
        << kWorked + "; move 60 21; down 60 21; move 60 90; up 60 90" << 1
        << corners(10, 90, 110, 70) << true << Qt::SizeVerCursor;
    QTest::newRow("near a corner the horizontal line wins")
        << kWorked + "; move 11 21" << 1 << corners(10, 20, 110, 70) << true << Qt::SizeVerCursor;
    QTest::newRow("the right line")
        << kWorked + "; move 111 45" << 7 << corners(10, 20, 110, 70) << true << Qt::SizeHorCursor;
    QTest::newRow("inside") << kWorked << 9 << corners(10, 20, 110, 70) << true
                            << Qt::SizeAllCursor;
    QTest::newRow("moved whole") << kWorked + "; down 60 45; move 70 50" << 10
                                 << corners(20, 25, 120, 75) << true << Qt::SizeAllCursor;
    QTest::newRow("a move that would leave the area does not happen")
        << kWorked + "; down 60 45; move 60 75" << 10 << corners(10, 20, 110, 70) << true
        << Qt::SizeAllCursor;
    QTest::newRow("and moves again once allowed")
        << kWorked + "; down 60 45; move 60 75; move 60 74; up 60 74" << 9
        << corners(10, 49, 110, 99) << true << Qt::SizeAllCursor;
    QTest::newRow("mosaic view: a press starts a rectangle, the release shows it")
        << "click 1011; move 10 20; down 10 20; move 110 70; up 110 70" << 0
        << corners(10, 20, 10, 20) << true << Qt::ArrowCursor;
    QTest::newRow("mosaic view: a move does not leave it shown")
        << "click 1011; move 10 20; down 10 20; move 110 70; up 110 70; move 111 71" << 0
        << corners(10, 20, 10, 20) << false << Qt::ArrowCursor;
    QTest::newRow("double-click on a line does nothing")
        << kWorked + "; move 60 21; dbl 60 21" << 1 << corners(10, 20, 110, 70) << true
        << Qt::SizeVerCursor;
    QTest::newRow("double-click away from the rectangle: its press starts a new one")
        << kWorked + "; move 150 90; dbl 150 90" << 0 << corners(150, 90, 150, 90) << true
        << Qt::CrossCursor;
    QTest::newRow("right button discards")
        << kWorked + "; right 60 45" << 0 << corners(10, 20, 110, 70) << false << Qt::CrossCursor;
    QTest::newRow("pointer off the picture keeps the state, the area its cursor")
        << kWorked + "; move 60 -10" << 9 << corners(10, 20, 110, 70) << true << Qt::SizeAllCursor;
}

void SelectionTest::mouseSequences() {
    QFETCH(QString, script);
    QFETCH(int, state);
    QFETCH(QRect, rect);
    QFETCH(bool, shown);
    QFETCH(Qt::CursorShape, cursor);
    test::WindowFixture w(kWidth, kHeight);
    w.Load();
    Mouse{*w.dlg}.Run(script);
    const SelectionState s = w.dlg->Selection();
    QCOMPARE(s.selectState, state);
    QCOMPARE(RelativeRect(*w.dlg), rect);
    QCOMPARE(s.shown != 0, shown);
    QCOMPARE(AreaCursor(*w.dlg), cursor);
    // None of these crops.
    QCOMPARE(w.dlg->FrameSource()->Width(), kWidth);
    QCOMPARE(w.dlg->FrameSource()->Height(), kHeight);
}

void SelectionTest::outlineAlongTheInside() {
    test::WindowFixture w(kWidth, kHeight);
    w.Load();
    const Mouse mouse{*w.dlg};
    // Dragged from the lower right to the upper left: the normalised rectangle is drawn.
    mouse.Move({110, 70});
    mouse.Press({110, 70});
    mouse.Move({10, 20});
    const auto picture = [&] { return w.dlg->ImageView()->grab().toImage(); };
    const auto gradient = [](int x, int y) { return qRgb((x + y) % 256, y, x); };
    for (bool released : {false, true}) {
        if (released) {
            mouse.Release({10, 20});
        }
        const QImage shown = picture();
        for (const QPoint& p : {QPoint(10, 20), QPoint(109, 20), QPoint(10, 69), QPoint(109, 69),
                                QPoint(60, 20), QPoint(10, 45)}) {
            QCOMPARE(shown.pixel(p), qRgb(0, 0, 0));
        }
        // A white line just inside the black one, so the outline shows on dark pictures.
        for (const QPoint& p : {QPoint(11, 21), QPoint(108, 68), QPoint(60, 21), QPoint(11, 45)}) {
            QCOMPARE(shown.pixel(p), qRgb(255, 255, 255));
        }
        for (const QPoint& p :
             {QPoint(12, 22), QPoint(110, 20), QPoint(60, 70), QPoint(9, 45), QPoint(60, 19)}) {
            QCOMPARE(shown.pixel(p), gradient(p.x(), p.y()));
        }
    }
    // Discarded: the picture alone.
    mouse.Right({60, 45});
    const QImage cleared = picture();
    QCOMPARE(cleared.pixel(10, 20), gradient(10, 20));
    QCOMPARE(cleared.pixel(109, 69), gradient(109, 69));
}

void SelectionTest::cropOfTheWorkedExample() {
    test::WindowFixture w(kWidth, kHeight);
    w.Load();
    const Mouse mouse{*w.dlg};
    mouse.Run(kWorked);
    mouse.DoubleClick({60, 45});
    // Columns 10 to 109 and rows 20 to 69.
    QCOMPARE(w.dlg->FrameSource()->Width(), 100);
    QCOMPARE(w.dlg->FrameSource()->Height(), 50);
    const std::vector<uint8_t> expected = GradientBlock(kWidth, kHeight, 10, 20, 110, 70);
    QVERIFY(Frame(*w.dlg) == expected);
    QVERIFY(test::DisplayPixels(*w.dlg) == expected);
    // The window is fitted to the new frame and the selection is gone.
    QCOMPARE(w.dlg->ImageArea()->height(), 50);
    QCOMPARE(w.dlg->ImageView()->size(), QSize(100, 50));
    const SelectionState s = w.dlg->Selection();
    QCOMPARE(s.selectState, 0);
    QVERIFY(!s.shown);
    QVERIFY(!s.selecting);
    const QImage shown = w.dlg->ImageView()->grab().toImage();
    QCOMPARE(shown.pixel(0, 0), qRgb(30, 20, 10));
    QCOMPARE(shown.pixel(99, 49), qRgb((109 + 69) % 256, 69, 109));
}

void SelectionTest::cropResetsTheControls() {
    test::WindowFixture w(kWidth, kHeight);
    w.Load();
    test::Click(w.dlg->Button(kCreateTable));  // "Create table": colour models and "New vexel" on
    QVERIFY(w.dlg->Button(kNewVexel)->isEnabled());
    QVERIFY(w.dlg->Button(kIntensity)->isEnabled());
    const Mouse mouse{*w.dlg};
    mouse.Run(kWorked);
    mouse.DoubleClick({60, 45});
    QCOMPARE(w.dlg->FrameSource()->Width(), 100);

    QVERIFY(!w.dlg->Control(kColourModelsGroup)->isEnabled());
    for (int slot = 1; slot <= 9; ++slot) {
        QVERIFY(!w.dlg->Button(ColourModelRadio(slot))->isEnabled());
        QVERIFY(!w.dlg->Button(ColourModelRadio(slot))->isChecked());
    }
    QVERIFY(!w.dlg->Button(kNewVexel)->isEnabled());
    QVERIFY(!w.dlg->Button(kNewVexel)->isChecked());
    QVERIFY(w.dlg->Button(kRgbImage)->isChecked());
    QVERIFY(!w.dlg->Button(kVexel)->isChecked());
    for (int id :
         std::initializer_list<int>{AttributeRow(1).checkBox, AttributeRow(5).checkBox,
                                    AttributeRow(9).checkBox, kBinsSlider, kBinsEdit, kNewUpper,
                                    kNewLower, kDecision, kSaveTable, kKMeansBins, kEntropy}) {
        QVERIFY2(!w.dlg->Control(id)->isEnabled(), qPrintable(QString::number(id)));
    }
    // The frame commands stay as they were.
    for (int id : {kLoadImage, kReloadImage, kCreateTable, kDouble}) {
        QVERIFY2(w.dlg->Control(id)->isEnabled(), qPrintable(QString::number(id)));
    }
    // "Create table" on the cropped frame makes the colour models usable again.
    test::Click(w.dlg->Button(kCreateTable));
    QVERIFY(w.dlg->Button(kNewVexel)->isEnabled());
    QCOMPARE(w.dlg->Slots()[0].PixelCount(), 100 * 50);
}

void SelectionTest::cropThenDoubleSizeAndReload() {
    test::WindowFixture w(kWidth, kHeight);
    w.Load();
    const Mouse mouse{*w.dlg};
    mouse.Run(kWorked);
    mouse.DoubleClick({60, 45});
    const std::vector<uint8_t> cropped = Frame(*w.dlg);

    test::Click(w.dlg->Button(kDouble));  // "x 2"
    QCOMPARE(w.dlg->FrameSource()->Width(), 200);
    QCOMPARE(w.dlg->FrameSource()->Height(), 100);
    const std::vector<uint8_t> doubled = Frame(*w.dlg);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            for (int c = 0; c < 3; ++c) {
                QCOMPARE(doubled[3 * (y * 200 + x) + c], cropped[3 * ((y / 2) * 100 + x / 2) + c]);
            }
        }
    }

    test::Click(w.dlg->Button(kReloadImage));  // "Reload Image"
    QCOMPARE(w.dlg->FrameSource()->Width(), kWidth);
    QCOMPARE(w.dlg->FrameSource()->Height(), kHeight);
    QVERIFY(Frame(*w.dlg) == test::GradientFrame(kWidth, kHeight));
    QVERIFY(test::DisplayPixels(*w.dlg) == test::GradientFrame(kWidth, kHeight));
}

void SelectionTest::secondCropWorksOnTheCroppedFrame() {
    test::WindowFixture w(kWidth, kHeight);
    w.Load();
    const Mouse mouse{*w.dlg};
    mouse.Run(kWorked);
    mouse.DoubleClick({60, 45});
    // The smallest rectangle that can be cropped, 6 x 6, and its one inside point.
    mouse.Drag({30, 10}, {36, 16});
    mouse.Move({33, 13});
    QCOMPARE(w.dlg->Selection().selectState, 9);
    mouse.DoubleClick({33, 13});
    QCOMPARE(w.dlg->FrameSource()->Width(), 6);
    QCOMPARE(w.dlg->FrameSource()->Height(), 6);
    // Cropped-frame columns 30 to 35 and rows 10 to 15 are picture columns 40 to 45, rows 30
    // to 35.
    QVERIFY(Frame(*w.dlg) == GradientBlock(kWidth, kHeight, 40, 30, 46, 36));
}

void SelectionTest::scrolledAreaKeepsTheRectangleOnItsPixels() {
    test::WindowFixture w;
    w.dlg->screenRoom = QSize(900, 600);
    w.SetPicture(2000, 1500);
    w.Load();
    // The photo opens whole, at Fit; at 100% the area scrolls over it.
    w.dlg->OnZoomActual();
    QScrollArea* area = w.dlg->ImageArea();
    QVERIFY(area->viewport()->width() > 300 && area->viewport()->height() > 150);
    area->horizontalScrollBar()->setValue(500);
    area->verticalScrollBar()->setValue(300);
    const Mouse mouse{*w.dlg};
    // On the screen the rectangle runs from (10, 20) to (110, 70) of the area's corner, which
    // is picture pixel (500, 300).
    mouse.Drag({500 + 10, 300 + 20}, {500 + 110, 300 + 70});
    QCOMPARE(RelativeRect(*w.dlg), QRect(QPoint(510, 320), QPoint(610, 370)));
    // The window is narrower than the panel: the area lies under the panel's scroll bar.
    const QPoint areaCorner = test::InWindow(area).topLeft();
    const QPoint screenCorner = areaCorner + QPoint(10, 20);
    QCOMPARE(mouse.Client({510, 320}), screenCorner);

    // Scrolled back by (100, 50), the rectangle is drawn on the same picture pixels.
    area->horizontalScrollBar()->setValue(400);
    area->verticalScrollBar()->setValue(250);
    const QImage visible = area->viewport()->grab().toImage();
    QCOMPARE(visible.pixel(110, 70), qRgb(0, 0, 0));
    QCOMPARE(visible.pixel(111, 71), qRgb(255, 255, 255));
    QCOMPARE(visible.pixel(112, 72), qRgb((512 + 322) % 256, 322 % 256, 512 % 256));

    // A point of the window outside the area is not over the picture, although the hidden
    // part of the picture lies there at this scroll position.
    w.dlg->OnMouseMove(areaCorner + QPoint(-2, 100));
    QVERIFY(!w.dlg->Selection().crossCursor);

    mouse.Move({560, 345});
    QCOMPARE(w.dlg->Selection().selectState, 9);
    mouse.DoubleClick({560, 345});
    QCOMPARE(w.dlg->FrameSource()->Width(), 100);
    QCOMPARE(w.dlg->FrameSource()->Height(), 50);
    QVERIFY(Frame(*w.dlg) == GradientBlock(2000, 1500, 510, 320, 610, 370));
}

void SelectionTest::rectangleFromALargerFrame_data() {
    QTest::addColumn<QSize>("smaller");
    QTest::addColumn<bool>("crops");
    // The rectangle covers columns 10 to 109 and rows 20 to 69.
    QTest::newRow("too narrow for it: refused") << QSize(80, 90) << false;
    QTest::newRow("too low for it: refused") << QSize(150, 60) << false;
    QTest::newRow("just holds it: cropped") << QSize(110, 70) << true;
}

void SelectionTest::rectangleFromALargerFrame() {
    QFETCH(QSize, smaller);
    QFETCH(bool, crops);
    test::WindowFixture w(kWidth, kHeight);
    w.Load();
    const Mouse mouse{*w.dlg};
    mouse.Run(kWorked);
    QCOMPARE(w.dlg->Selection().selectState, 9);
    // A frame change leaves the rectangle, its flags and the state as they were.
    w.SetPicture(smaller.width(), smaller.height());
    w.Load("smaller.jpg");
    QCOMPARE(w.dlg->FrameSource()->Width(), smaller.width());
    QCOMPARE(w.dlg->Selection().selectState, 9);
    QVERIFY(w.dlg->Selection().shown);

    mouse.DoubleClick({50, 40});
    if (crops) {
        QCOMPARE(w.dlg->FrameSource()->Width(), 100);
        QCOMPARE(w.dlg->FrameSource()->Height(), 50);
        QVERIFY(Frame(*w.dlg) == GradientBlock(smaller.width(), smaller.height(), 10, 20, 110, 70));
    } else {
        // Nothing is read past the frame and nothing changes.
        QCOMPARE(w.dlg->FrameSource()->Width(), smaller.width());
        QVERIFY(Frame(*w.dlg) == test::GradientFrame(smaller.width(), smaller.height()));
        QCOMPARE(w.dlg->Selection().selectState, 9);
        QVERIFY(w.dlg->Selection().shown);
    }
}

// A view that drops the shown rectangle takes the pointer's hover or drag state with it: after
// the frame changes that follow, Escape and Discard Selection find nothing left, and a press
// where a line of the old rectangle was starts a new rectangle instead of grabbing that line.
void SelectionTest::droppedRectangleLeavesNothingBehind_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("escape");  // else Image > Discard Selection
    // On the top line (state 1) a double-click crops nothing and leaves the pointer there.
    const QString onLine = kWorked + "; move 60 21; dbl 60 21";
    // "Create table", then a colour model: the attribute view drops the rectangle at once.
    const QString attribute = onLine + "; click 1003; click 1004";
    // The mosaic view drops it at the first move over the picture; inside it the state was 9.
    const QString mosaic = kWorked + "; click 1011; move 62 47; click 1008";
    const QString frameChanges = "; click 1002; click 1029";
    QTest::newRow("attribute view, reload, x 2, Escape") << attribute + frameChanges << true;
    QTest::newRow("attribute view, reload, x 2, Discard Selection")
        << attribute + frameChanges << false;
    QTest::newRow("mosaic view, reload, x 2, Discard Selection") << mosaic + frameChanges << false;
}

void SelectionTest::droppedRectangleLeavesNothingBehind() {
    QFETCH(QString, script);
    QFETCH(bool, escape);
    test::WindowFixture w(kWidth, kHeight);
    w.Load();
    const Mouse mouse{*w.dlg};
    mouse.Run(script);
    QCOMPARE(w.dlg->FrameSource()->Width(), 2 * kWidth);
    QVERIFY(w.dlg->IsButtonChecked(kRgbImage));
    if (escape) {
        QTest::keyClick(w.dlg.get(), Qt::Key_Escape);
    } else {
        w.dlg->Actions().discardSelection->trigger();
    }
    SelectionState s = w.dlg->Selection();
    QCOMPARE(s.selectState, 0);
    QVERIFY(!s.shown);
    QVERIFY(!s.selecting);

    mouse.Run("move 60 21; down 60 21");
    s = w.dlg->Selection();
    QCOMPARE(s.selectState, 0);
    QVERIFY(s.selecting);
    QCOMPARE(RelativeRect(*w.dlg), QRect(QPoint(60, 21), QPoint(60, 21)));
}

QTEST_MAIN(SelectionTest)
#include "SelectionTest.moc"
