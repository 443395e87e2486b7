// SPDX-License-Identifier: GPL-3.0-or-later
// The zoom in the main window: shortcuts and Ctrl+wheel, the selection and the crop at any
// zoom, the pixel readout against the buffers, and the block grid over the picture.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>

#include "AppTestSupport.h"
#include "app/ControlIds.h"
#include "app/ImageView.h"
#include "app/SelectionMachine.h"
#include "app/ZoomModel.h"

using namespace imbrica;

Q_DECLARE_METATYPE(imbrica::Zoom)

namespace {

std::vector<uint8_t> Frame(const CImbricaDlg& dlg) {
    const CFrameSource& source = *dlg.FrameSource();
    return std::vector<uint8_t>(source.Pixels(),
                                source.Pixels() + 3 * source.Width() * source.Height());
}

// Frame pixels [left, right) x [top, bottom) of a width-wide frame.
std::vector<uint8_t> Block(const std::vector<uint8_t>& frame, int width, const FrameRect& r) {
    std::vector<uint8_t> block;
    for (int y = r.top; y < r.bottom; ++y) {
        const auto row = frame.begin() + 3 * (y * width + r.left);
        block.insert(block.end(), row, row + 3 * r.Width());
    }
    return block;
}

// The mouse on the window at points of the picture as the image view shows it.
struct ViewMouse {
    test::TestDlg& dlg;
    QWindow* Window() const { return dlg.windowHandle(); }
    QPoint Client(QPoint view) const { return dlg.ImageView()->mapTo(&dlg, view); }
    void Move(QPoint p) const { QTest::mouseMove(Window(), Client(p)); }
    void Drag(QPoint from, QPoint to) const {
        Move(from);
        QTest::mousePress(Window(), Qt::LeftButton, {}, Client(from));
        Move(to);
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, Client(to));
    }
    void DoubleClick(QPoint p) const {
        Move(p);
        QTest::mouseDClick(Window(), Qt::LeftButton, {}, Client(p));
    }
};

// A window with the frame loaded, enlarged by the user so that the picture fits the image area
// at every zoom a test uses (zooming keeps the window's size), and shown at `zoom`.
void LoadAtZoom(test::WindowFixture& w, const std::vector<uint8_t>& frame, int width, int height,
                Zoom zoom) {
    w.SetFrame(frame, width, height);
    w.Load();
    w.dlg->resize(1400, 1000);
    w.dlg->layout()->activate();
    w.dlg->SetZoom(zoom);
    QCOMPARE(w.dlg->ZoomLevel(), zoom);
}

QPoint ViewPointOf(int x, int y, Zoom zoom, const CImbricaDlg& dlg) {
    return {ScreenEdge(x, dlg.FrameSource()->Width(), zoom),
            ScreenEdge(y, dlg.FrameSource()->Height(), zoom)};
}

}  // namespace

class ZoomWindowTest : public QObject {
    Q_OBJECT
private slots:
    void shortcutsStepAndResetTheZoom();
    void zoomLevelReadsAlikeAtEveryZoom_data();
    void zoomLevelReadsAlikeAtEveryZoom();
    void ctrlWheelKeepsThePixelUnderThePointer();
    void fitMagnifiesASmallPictureByAWholeFactor();
    void cropAtAnyZoomIsTheCropAtOneHundredPercent_data();
    void cropAtAnyZoomIsTheCropAtOneHundredPercent();
    void readoutShowsTheBuffersUnderThePointer_data();
    void readoutShowsTheBuffersUnderThePointer();
    void blockGridShowsOnlyWhereBlocksAreWideEnough();
};

void ZoomWindowTest::shortcutsStepAndResetTheZoom() {
    test::WindowFixture w;
    w.SetPicture(60, 40);
    w.Load();
    QCOMPARE(w.dlg->ZoomLevel(), (Zoom{1, 1}));  // smaller than the area: 100%
    w.dlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.dlg.get()));
    const auto key = [&](Qt::Key k) { QTest::keyClick(w.dlg.get(), k, Qt::ControlModifier); };
    key(Qt::Key_Plus);
    QCOMPARE(w.dlg->ZoomLevel(), ZoomInStep(Zoom{1, 1}));
    QCOMPARE(w.dlg->findChild<QLabel*>("zoomLevel")->text(), QStringLiteral("150%"));
    QCOMPARE(w.dlg->ImageView()->size(), QSize(90, 60));
    key(Qt::Key_Minus);
    key(Qt::Key_Minus);
    QCOMPARE(w.dlg->ZoomLevel(), ZoomOutStep(Zoom{1, 1}));
    QCOMPARE(w.dlg->ImageView()->size(),
             QSize(ScreenLength(60, w.dlg->ZoomLevel()), ScreenLength(40, w.dlg->ZoomLevel())));
    key(Qt::Key_1);
    QCOMPARE(w.dlg->ZoomLevel(), (Zoom{1, 1}));
    // Zooming keeps the window's size; the picture scrolls inside the image area.
    const QSize window = w.dlg->size();
    for (int i = 0; i < 30; ++i) {
        key(Qt::Key_Plus);
    }
    QCOMPARE(w.dlg->ZoomLevel(), kMaxZoom);
    QVERIFY(!w.dlg->findChild<QAction*>("zoomInAction")->isEnabled());
    QCOMPARE(w.dlg->size(), window);
    QCOMPARE(w.dlg->ImageView()->size(), QSize(60 * 32, 40 * 32));
    // Fit shows the small picture whole, magnified by a whole factor.
    key(Qt::Key_0);
    const Zoom fit = w.dlg->ZoomLevel();
    QVERIFY(fit.den == 1 && fit.num > 1);
    QCOMPARE(w.dlg->ImageView()->size(), QSize(60 * fit.num, 40 * fit.num));
    const QSize room = w.dlg->ImageArea()->maximumViewportSize();
    QVERIFY(room.width() >= 60 * fit.num && room.height() >= 40 * fit.num);
}

void ZoomWindowTest::zoomLevelReadsAlikeAtEveryZoom_data() {
    QTest::addColumn<Zoom>("zoom");
    QTest::addColumn<QString>("text");
    // Every step of Zoom In and Zoom Out, then zooms that only a fit gives.
    const std::pair<Zoom, const char*> steps[] = {
        {{1, 16}, "6.3%"},  {{1, 12}, "8.3%"},  {{1, 8}, "13%"},   {{1, 6}, "17%"},
        {{1, 4}, "25%"},    {{1, 3}, "33%"},    {{1, 2}, "50%"},   {{2, 3}, "67%"},
        {{1, 1}, "100%"},   {{3, 2}, "150%"},   {{2, 1}, "200%"},  {{3, 1}, "300%"},
        {{4, 1}, "400%"},   {{6, 1}, "600%"},   {{8, 1}, "800%"},  {{12, 1}, "1200%"},
        {{16, 1}, "1600%"}, {{24, 1}, "2400%"}, {{32, 1}, "3200%"}};
    Zoom step = kMinZoom;
    for (const auto& [zoom, text] : steps) {
        QCOMPARE(step, zoom);  // the table holds every step, in order
        QTest::newRow(text) << zoom << QString(text);
        step = ZoomInStep(step);
    }
    QTest::newRow("fit 63/400") << Zoom{63, 400} << "16%";
    QTest::newRow("fit 21/100") << Zoom{21, 100} << "21%";
    QTest::newRow("fit 7/100") << Zoom{7, 100} << "7.0%";
    QTest::newRow("fit 3/40") << Zoom{3, 40} << "7.5%";
    QTest::newRow("fit 199/2000 rounds up to 10") << Zoom{199, 2000} << "10%";
    QTest::newRow("fit 1999/2000") << Zoom{1999, 2000} << "100%";
}

// The zoom field shows whole percent from 10% up and tenths below, never more.
void ZoomWindowTest::zoomLevelReadsAlikeAtEveryZoom() {
    QFETCH(Zoom, zoom);
    QFETCH(QString, text);
    test::WindowFixture w;
    LoadAtZoom(w, test::NoiseFrame(64, 48, 1), 64, 48, zoom);
    QCOMPARE(w.dlg->findChild<QLabel*>("zoomLevel")->text(), text);
}

void ZoomWindowTest::ctrlWheelKeepsThePixelUnderThePointer() {
    test::WindowFixture w;
    w.dlg->screenRoom = QSize(900, 700);
    w.SetPicture(400, 300);
    w.Load();
    // At 3x the picture is larger than the largest area both ways, so the area stays as it is
    // while the zoom steps and only the scroll keeps the pixel under the pointer.
    w.dlg->SetZoom(Zoom{3, 1});
    QWidget* viewport = w.dlg->ImageArea()->viewport();
    const QPoint pointer(viewport->width() / 3, viewport->height() / 2);
    const auto pixelUnderPointer = [&] {
        return w.dlg->FramePixelAtView(w.dlg->ImageView()->mapFrom(viewport, pointer));
    };
    const QPoint before = pixelUnderPointer();
    for (int notches : {1, 2, -1}) {
        const Zoom from = w.dlg->ZoomLevel();
        QWheelEvent wheel(pointer, viewport->mapToGlobal(pointer), QPoint(),
                          QPoint(0, 120 * notches), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        Zoom expected = from;
        for (int i = 0; i < std::abs(notches); ++i) {
            expected = notches > 0 ? ZoomInStep(expected) : ZoomOutStep(expected);
        }
        QCOMPARE(w.dlg->ZoomLevel(), expected);
        QCOMPARE(pixelUnderPointer(), before);
    }
    // Without Ctrl the wheel scrolls and keeps the zoom.
    const Zoom kept = w.dlg->ZoomLevel();
    QWheelEvent plain(pointer, viewport->mapToGlobal(pointer), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &plain);
    QCOMPARE(w.dlg->ZoomLevel(), kept);
}

void ZoomWindowTest::fitMagnifiesASmallPictureByAWholeFactor() {
    test::WindowFixture w;
    w.SetFrame(test::NoiseFrame(16, 12, 3), 16, 12);
    w.Load();
    w.dlg->OnZoomFit();
    const QSize room = w.dlg->ImageArea()->maximumViewportSize();
    const int factor = std::min({room.width() / 16, room.height() / 12, 32});
    QVERIFY(factor > 1);
    QCOMPARE(w.dlg->ZoomLevel(), (Zoom{factor, 1}));
    QCOMPARE(w.dlg->ImageView()->size(), QSize(16 * factor, 12 * factor));
    QCOMPARE(w.dlg->findChild<QLabel*>("zoomLevel")->text(),
             CImbricaDlg::ZoomText(Zoom{factor, 1}));
    QVERIFY(!w.dlg->ImageArea()->verticalScrollBar()->isVisible());
    // Each frame pixel is a whole square of screen pixels: the last one ends at the edge.
    QCOMPARE(w.dlg->FramePixelAtView(QPoint(16 * factor - 1, 12 * factor - 1)), QPoint(15, 11));
    QCOMPARE(w.dlg->FramePixelAtView(QPoint(factor, factor)), QPoint(1, 1));
}

void ZoomWindowTest::cropAtAnyZoomIsTheCropAtOneHundredPercent_data() {
    QTest::addColumn<Zoom>("zoom");
    QTest::newRow("1/3") << Zoom{1, 3};
    QTest::newRow("2/3") << Zoom{2, 3};
    QTest::newRow("3/2") << Zoom{3, 2};
    QTest::newRow("7x") << Zoom{7, 1};
}

void ZoomWindowTest::cropAtAnyZoomIsTheCropAtOneHundredPercent() {
    QFETCH(Zoom, zoom);
    const int width = 90, height = 60;
    const std::vector<uint8_t> frame = test::NoiseFrame(width, height, 17);

    // At the zoom: a rectangle dragged from near frame edge (12, 7) to near (71, 50).
    test::WindowFixture zoomed;
    LoadAtZoom(zoomed, frame, width, height, zoom);
    const ViewMouse mouse{*zoomed.dlg};
    mouse.Drag(ViewPointOf(12, 7, zoom, *zoomed.dlg), ViewPointOf(71, 50, zoom, *zoomed.dlg));
    const FrameRect rect = zoomed.dlg->Selection().rect.Normalised();
    QVERIFY(zoomed.dlg->Selection().shown);
    if (!zoom.Reduces()) {
        // Where frame pixels are at least a screen pixel wide the rectangle lands on the edges.
        QCOMPARE(QRect(QPoint(rect.left, rect.top), QPoint(rect.right, rect.bottom)),
                 QRect(QPoint(12, 7), QPoint(71, 50)));
    }
    // Reduced, each side lands on the frame edge nearest to the screen pixel pressed.
    const int reach = zoom.den / zoom.num;
    QVERIFY(std::abs(rect.left - 12) <= reach && std::abs(rect.top - 7) <= reach);
    QVERIFY(std::abs(rect.right - 71) <= reach && std::abs(rect.bottom - 50) <= reach);
    mouse.DoubleClick(
        ViewPointOf((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, zoom, *zoomed.dlg));
    QCOMPARE(zoomed.dlg->FrameSource()->Width(), rect.Width());
    QCOMPARE(Frame(*zoomed.dlg), Block(frame, width, rect));

    // The same frame rectangle at 100% gives the same frame.
    test::WindowFixture plain;
    plain.SetFrame(frame, width, height);
    plain.Load();
    QCOMPARE(plain.dlg->ZoomLevel(), (Zoom{1, 1}));
    const ViewMouse plainMouse{*plain.dlg};
    plainMouse.Drag({rect.left, rect.top}, {rect.right, rect.bottom});
    plainMouse.DoubleClick({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    QCOMPARE(Frame(*plain.dlg), Frame(*zoomed.dlg));
}

void ZoomWindowTest::readoutShowsTheBuffersUnderThePointer_data() {
    QTest::addColumn<Zoom>("zoom");
    QTest::newRow("100%") << Zoom{1, 1};
    QTest::newRow("1/3") << Zoom{1, 3};
    QTest::newRow("7x") << Zoom{7, 1};
}

void ZoomWindowTest::readoutShowsTheBuffersUnderThePointer() {
    QFETCH(Zoom, zoom);
    const int width = 40, height = 30;
    const std::vector<uint8_t> frame = test::NoiseFrame(width, height, 3);
    test::WindowFixture w;
    LoadAtZoom(w, frame, width, height, zoom);
    const ViewMouse mouse{*w.dlg};
    // Frame pixel (13, 22), wherever the zoom shows it (its screen pixels' last one).
    const QPoint at(ScreenEdge(14, width, zoom) - 1, ScreenEdge(23, height, zoom) - 1);
    const QPoint pixel = w.dlg->FramePixelAtView(at);
    QCOMPARE(pixel, QPoint(FramePixelAt(at.x(), width, zoom), FramePixelAt(at.y(), height, zoom)));
    if (!zoom.Reduces()) {
        QCOMPARE(pixel, QPoint(13, 22));
    }
    const uint8_t* bgr = &frame[3 * size_t(pixel.y() * width + pixel.x())];
    const QString position = QString("x %1  y %2   R %3 G %4 B %5")
                                 .arg(pixel.x())
                                 .arg(pixel.y())
                                 .arg(bgr[2])
                                 .arg(bgr[1])
                                 .arg(bgr[0]);
    // The frame itself: position and colour only, on the label as the pointer moves.
    mouse.Move(at);
    QCOMPARE(w.dlg->findChild<QLabel*>("pixelReadout")->text(), position);

    // After "Create table", in an attribute view: the nine attributes and the value shown.
    test::Click(w.dlg->Button(kCreateTable));
    w.dlg->Button(kValue)->click();  // HSV value, from the keyboard
    const size_t i = size_t(pixel.y() * width + pixel.x());
    const auto slot = [&](int k) { return int(w.dlg->Slots()[size_t(k)].GetData()[i]); };
    const QString attributes = QString("   HSI %1 %2 %3   HSL %4 %5 %6   HSV %7 %8 %9")
                                   .arg(slot(0))
                                   .arg(slot(1))
                                   .arg(slot(2))
                                   .arg(slot(3))
                                   .arg(slot(4))
                                   .arg(slot(5))
                                   .arg(slot(6))
                                   .arg(slot(7))
                                   .arg(slot(8));
    // The pointer has not moved: the readout follows the picture shown under it.
    QCOMPARE(w.dlg->findChild<QLabel*>("pixelReadout")->text(),
             position + attributes + QString("   shown %1").arg(slot(8)));
    // Off the picture the readout is empty.
    QCOMPARE(QString::fromStdString(w.dlg->PixelReadoutAt(QPoint(ScreenLength(width, zoom), 0))),
             QString());
}

void ZoomWindowTest::blockGridShowsOnlyWhereBlocksAreWideEnough() {
    // A flat grey picture: any white or black screen pixel is a grid line.
    const int width = 24, height = 16;
    std::vector<uint8_t> grey(size_t(width) * height * 3, 128);
    test::WindowFixture w;
    w.SetFrame(grey, width, height);
    w.Load();
    w.dlg->findChild<QAction*>("blockGridAction")->setChecked(true);
    const auto lineColumns = [&] {
        const QImage shown = w.dlg->ImageView()->grab().toImage();
        std::vector<int> columns;
        for (int x = 0; x < shown.width(); ++x) {
            if (qGray(shown.pixel(x, shown.height() / 2 + 1)) != 128) {
                columns.push_back(x);
            }
        }
        return columns;
    };
    // 4 x 4 blocks at 1/2 are 2 screen pixels wide: no grid.
    w.dlg->Slider(kBlockHeightSlider)->setSliderPosition(4);
    w.dlg->Slider(kBlockWidthSlider)->setSliderPosition(4);
    w.dlg->SetZoom(Zoom{1, 2});
    QCOMPARE(lineColumns(), std::vector<int>{});
    // At 2x they are 8 screen pixels: a line on the first screen pixel of every block column,
    // lefts 0, 4, ... 16 (a block ends before the last column), and one closing the last block.
    w.dlg->SetZoom(Zoom{2, 1});
    QCOMPARE(lineColumns(), (std::vector<int>{0, 8, 16, 24, 32, 40}));
    w.dlg->findChild<QAction*>("blockGridAction")->setChecked(false);
    QCOMPARE(lineColumns(), std::vector<int>{});
}

QTEST_MAIN(ZoomWindowTest)
#include "ZoomWindowTest.moc"
