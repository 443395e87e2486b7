// SPDX-License-Identifier: GPL-3.0-or-later
// Display composition, the image area's painting, and fitting the window to the frame.
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <vector>

#include "AppTestSupport.h"
#include "app/ControlIds.h"
#include "app/DisplayFill.h"
#include "app/ImageView.h"
#include "app/QtImage.h"
#include "app/WindowFit.h"

using namespace imbrica;

class DisplayTest : public QObject {
    Q_OBJECT
private slots:
    void fillGrey_data();
    void fillGrey();
    void fillGreyRowsOfEveryWidth();
    void fillColourLeavesRowPadding();
    void strideRoundsRowsToFourBytes_data();
    void strideRoundsRowsToFourBytes();
    void screenImageShowsBlueGreenRed();
    void reusedScreenImageMatchesConversion();
    void paintingShowsPictureAtAreaOrigin();
    void failedScreenImageKeepsThePrevious();
    void displayBufferLowMemoryEndsProgram();
    void fitSizes_data();
    void fitSizes();
    void fitWindowToFrame_data();
    void fitWindowToFrame();
    void largePhotoScrollsInsideTheScreen();
};

void DisplayTest::fillGrey_data() {
    QTest::addColumn<int>("value");
    QTest::newRow("black") << 0;
    QTest::newRow("middle grey") << 128;
    QTest::newRow("white") << 255;
}

void DisplayTest::fillGrey() {
    QFETCH(int, value);
    const uint8_t grey[2] = {uint8_t(value), uint8_t(255 - value)};
    uint8_t display[8];
    std::fill(std::begin(display), std::end(display), 0xAB);
    FillDisplayRows(display, 8, grey, 2, 1, true);
    const uint8_t expected[8] = {
        uint8_t(value),       uint8_t(value),       uint8_t(value), uint8_t(255 - value),
        uint8_t(255 - value), uint8_t(255 - value), 0xAB,           0xAB};
    QVERIFY(std::equal(display, display + 8, expected));
}

// Rows the vector kernel takes whole, in part or not at all: every pixel three equal bytes, the
// row padding and the rows' neighbours left as they were.
void DisplayTest::fillGreyRowsOfEveryWidth() {
    for (int32_t width = 1; width <= 50; ++width) {
        const int32_t height = 3;
        const ptrdiff_t stride = 3 * width + 5;
        std::vector<uint8_t> grey(size_t(width) * height);
        for (size_t i = 0; i < grey.size(); ++i) {
            grey[i] = uint8_t(37 * i + 11);
        }
        std::vector<uint8_t> display(size_t(stride) * height, 0xAB);
        FillDisplayRows(display.data(), stride, grey.data(), width, height, true);
        for (int32_t y = 0; y < height; ++y) {
            for (ptrdiff_t b = 0; b < stride; ++b) {
                const uint8_t expected =
                    b < 3 * width ? grey[size_t(y * width + b / 3)] : uint8_t(0xAB);
                QVERIFY2(display[size_t(y * stride + b)] == expected,
                         qPrintable(QString("width %1 row %2 byte %3").arg(width).arg(y).arg(b)));
            }
        }
    }
}

void DisplayTest::fillColourLeavesRowPadding() {
    // W = 5: rows of 16 bytes, 15 of pixels and one that is never written.
    const std::vector<uint8_t> frame = test::GradientFrame(5, 3);
    std::vector<uint8_t> display(16 * 3, 0xCD);
    FillDisplayRows(display.data(), 16, frame.data(), 5, 3, false);
    for (int y = 0; y < 3; ++y) {
        QVERIFY(std::equal(frame.begin() + y * 15, frame.begin() + y * 15 + 15,
                           display.begin() + y * 16));
        QCOMPARE(display[y * 16 + 15], uint8_t(0xCD));
    }
}

void DisplayTest::strideRoundsRowsToFourBytes_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("stride");
    QTest::newRow("4") << 4 << 12;
    QTest::newRow("5") << 5 << 16;
    QTest::newRow("6") << 6 << 20;
    QTest::newRow("7") << 7 << 24;
    QTest::newRow("451") << 451 << 1356;
}

void DisplayTest::strideRoundsRowsToFourBytes() {
    QFETCH(int, width);
    QFETCH(int, stride);
    QCOMPARE(CFrameSource::DisplayStride(width), int64_t{stride});
    // The screen image reads those rows: row y starts stride x y bytes in.
    std::vector<uint8_t> rows(size_t(stride) * 2, 0);
    rows[size_t(stride) + 3 * (width - 1) + 2] = 200;  // red of the last pixel of row 1
    const QImage image = WrapBgrRows(rows.data(), width, 2, stride);
    QCOMPARE(qRed(image.pixel(width - 1, 1)), 200);
    QCOMPARE(qRed(image.pixel(width - 1, 0)), 0);
}

void DisplayTest::screenImageShowsBlueGreenRed() {
    test::WindowFixture w(5, 3);
    w.Load();
    const QImage& screen = w.dlg->ScreenImage();
    QCOMPARE(screen.size(), QSize(5, 3));
    // Gradient pixel (x, y) is blue x, green y, red x + y; row 0 is the top row.
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            QCOMPARE(screen.pixel(x, y), qRgb(x + y, y, x));
        }
    }
}

void DisplayTest::reusedScreenImageMatchesConversion() {
    // Odd width, so the rows carry padding; every byte value in every channel.
    const int width = 37, height = 29;
    const int64_t stride = CFrameSource::DisplayStride(width);
    std::vector<uint8_t> rows(size_t(stride) * height);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i] = uint8_t(i * 31 + i / 97);
    }
    const QImage wrapped = WrapBgrRows(rows.data(), width, height, stride);
    QImage screen;
    QVERIFY(UpdateScreenImage(wrapped, screen));  // a new image
    const uchar* bits = screen.constBits();
    std::reverse(rows.begin(), rows.end());
    QVERIFY(UpdateScreenImage(wrapped, screen));  // the same memory, new contents
    QCOMPARE(screen.constBits(), bits);
    QCOMPARE(screen, wrapped.convertToFormat(QImage::Format_RGB32));
}

void DisplayTest::paintingShowsPictureAtAreaOrigin() {
    test::WindowFixture w(30, 20);
    w.Load();
    QImage grabbed = w.dlg->grab().toImage();
    const QPoint origin = w.dlg->AreaOrigin();
    QCOMPARE(grabbed.pixel(origin + QPoint(0, 0)), qRgb(0, 0, 0));
    QCOMPARE(grabbed.pixel(origin + QPoint(7, 3)), qRgb(10, 3, 7));
    QCOMPARE(grabbed.pixel(origin + QPoint(29, 19)), qRgb(48, 19, 29));
    // Composition repaints the image area only.
    QSignalSpy painted(w.dlg->ImageView(), &CImageView::Painted);
    test::Click(w.dlg->Button(kRgbImage));
    QTRY_VERIFY(painted.count() >= 1);
}

void DisplayTest::failedScreenImageKeepsThePrevious() {
    test::WindowFixture w(6, 6);
    w.Load();
    test::Click(w.dlg->Button(kCreateTable));
    const QImage before = w.dlg->ScreenImage();
    w.dlg->failScreenImage = true;
    test::Click(w.dlg->Button(kIntensity));
    QCOMPARE(w.services.Texts(),
             std::vector<std::string>{"Cannot create DIB bitmap!(Not enough storage is available "
                                      "to process this command.)"});
    QCOMPARE(w.dlg->ScreenImage(), before);
    // The display buffer holds the new picture, the screen goes on showing the old one.
    QVERIFY(w.dlg->ImageReady());
    // The HSI intensity of the gradient (blue x, green y, red x + y) is 2 (x + y) / 3, truncated.
    std::vector<uint8_t> intensity;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            intensity.insert(intensity.end(), 3, uint8_t(2 * (x + y) / 3));
        }
    }
    QCOMPARE(test::DisplayPixels(*w.dlg), intensity);
}

void DisplayTest::displayBufferLowMemoryEndsProgram() {
    test::WindowFixture w(6, 6);
    w.dlg->failDisplayBuffer = true;
    w.services.chooserAnswers.push_back("big.jpg");
    QVERIFY_THROWS_EXCEPTION(test::ProgramEnded, w.dlg->OnLoadImage());
    QCOMPARE(w.services.Texts(), std::vector<std::string>{"Low memory!"});
    try {
        w.services.chooserAnswers.push_back("big.jpg");
        w.dlg->OnLoadImage();
        QFAIL("the program went on");
    } catch (const test::ProgramEnded& ended) {
        QCOMPARE(ended.exitCode, 1);
    }
}

void DisplayTest::fitSizes_data() {
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("limit");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("area");
    // Start: window 1000 x 400 with an image area of 980 x 100.
    const QSize room(5000, 5000);
    QTest::newRow("start size") << QSize(980, 100) << room << QSize(1000, 400) << QSize(980, 100);
    QTest::newRow("wider and lower")
        << QSize(1080, 150) << room << QSize(1100, 450) << QSize(1080, 150);
    QTest::newRow("narrower keeps width")
        << QSize(500, 100) << room << QSize(1000, 400) << QSize(500, 100);
    QTest::newRow("lower frame, lower window")
        << QSize(980, 40) << room << QSize(1000, 340) << QSize(980, 40);
    QTest::newRow("past the screen") << QSize(4000, 3000) << QSize(1600, 900) << QSize(1600, 900)
                                     << QSize(4000 - 2420, 3000 - 2400);
    QTest::newRow("past the screen's width only")
        << QSize(2000, 300) << QSize(1600, 900) << QSize(1600, 600) << QSize(1580, 300);
}

void DisplayTest::fitSizes() {
    QFETCH(QSize, frame);
    QFETCH(QSize, limit);
    QFETCH(QSize, window);
    QFETCH(QSize, area);
    const FittedSizes fitted = FitWindowSizes(QSize(1000, 400), QSize(980, 100), frame, limit);
    QCOMPARE(fitted.window, window);
    QCOMPARE(fitted.imageArea, area);
}

void DisplayTest::fitWindowToFrame_data() {
    QTest::addColumn<int>("dw");
    QTest::addColumn<int>("dh");
    QTest::addColumn<QSize>("growth");
    QTest::newRow("image area's start size") << 0 << 0 << QSize(0, 0);
    QTest::newRow("100 wider, 50 lower") << 100 << 50 << QSize(100, 50);
    QTest::newRow("narrower than the area") << -100 << 0 << QSize(0, 0);
    QTest::newRow("30 lower than the area") << 0 << -30 << QSize(0, -30);
}

void DisplayTest::fitWindowToFrame() {
    QFETCH(int, dw);
    QFETCH(int, dh);
    QFETCH(QSize, growth);
    test::WindowFixture w;
    const QSize area = w.dlg->StartAreaSize();
    const QSize start = w.dlg->size();
    w.SetPicture(area.width() + dw, area.height() + dh);
    w.Load();
    QCOMPARE(w.dlg->size(), start + growth);
    // The area takes what the window grew by; the picture keeps its own size inside it.
    QCOMPARE(w.dlg->ImageArea()->size(), area + growth);
    QCOMPARE(w.dlg->ImageView()->size(), QSize(area.width() + dw, area.height() + dh));
    QCOMPARE(test::InWindow(w.dlg->ImageArea()).topLeft(), w.dlg->AreaOrigin());
    QVERIFY(!w.dlg->ImageArea()->horizontalScrollBar()->isVisible());
}

void DisplayTest::largePhotoScrollsInsideTheScreen() {
    test::WindowFixture w;
    w.dlg->screenRoom = QSize(1200, 700);
    w.SetPicture(3000, 2000);
    w.Load();
    const QSize startWindow = w.dlg->StartWindowRect().size();
    const QSize startArea = w.dlg->StartAreaSize();
    const QSize largestArea(1200 - (startWindow.width() - startArea.width()),
                            700 - (startWindow.height() - startArea.height()));
    // It opens whole, at the zoom that fits the largest area: its height limits it here.
    QCOMPARE(w.dlg->ZoomLevel(), Zoom::Of(largestArea.height(), 2000));
    QCOMPARE(w.dlg->ImageView()->size(),
             QSize(ScreenLength(3000, w.dlg->ZoomLevel()), largestArea.height()));
    // The area takes the rest of the window: as high as the picture, at least as wide.
    QCOMPARE(w.dlg->ImageArea()->height(), w.dlg->ImageView()->height());
    QVERIFY(w.dlg->ImageArea()->width() >= w.dlg->ImageView()->width());
    QVERIFY(!w.dlg->ImageArea()->horizontalScrollBar()->isVisible());

    // At 100% the picture scrolls inside the area; the window keeps the size the fit gave it.
    const QSize fittedWindow = w.dlg->size();
    const QSize fittedArea = w.dlg->ImageArea()->size();
    w.dlg->OnZoomActual();
    QCOMPARE(w.dlg->size(), fittedWindow);
    QCOMPARE(w.dlg->ImageView()->size(), QSize(3000, 2000));
    const QRect area = test::InWindow(w.dlg->ImageArea());
    QCOMPARE(area.topLeft(), w.dlg->AreaOrigin());
    QCOMPARE(area.size(), fittedArea);
    // Fit brings the whole picture back into that area.
    w.dlg->OnZoomFit();
    QCOMPARE(w.dlg->ImageView()->size().height(), largestArea.height());
    w.dlg->OnZoomActual();
    QVERIFY(w.dlg->ImageArea()->horizontalScrollBar()->maximum() > 0);
    QVERIFY(w.dlg->ImageArea()->verticalScrollBar()->maximum() > 0);
    // Scrolled to the end, the area shows the picture's far corner.
    w.dlg->ImageArea()->horizontalScrollBar()->setValue(
        w.dlg->ImageArea()->horizontalScrollBar()->maximum());
    w.dlg->ImageArea()->verticalScrollBar()->setValue(
        w.dlg->ImageArea()->verticalScrollBar()->maximum());
    const QImage grabbed = w.dlg->ImageArea()->viewport()->grab().toImage();
    const QPoint corner(grabbed.width() - 1, grabbed.height() - 1);
    // Gradient bytes wrap at 256: pixel (2999, 1999) is blue 2999 mod 256, green 1999 mod 256.
    QCOMPARE(grabbed.pixel(corner), qRgb((2999 + 1999) % 256, 1999 % 256, 2999 % 256));
}

QTEST_MAIN(DisplayTest)
#include "DisplayTest.moc"
