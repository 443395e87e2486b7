// SPDX-License-Identifier: GPL-3.0-or-later
// The histogram window over a real main window: what it plots for each view, the drags of the
// threshold line and of a row's range with the sliders, edits and picture following, the
// pointer readout, the scale, the measures field and the remembered place.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "AppTestSupport.h"
#include "app/ControlIds.h"
#include "app/DialogTemplate.h"
#include "app/HistogramController.h"
#include "app/HistogramPlot.h"
#include "app/HistogramWindow.h"

using namespace imbrica;

namespace {

constexpr int kWidth = 10;
constexpr int kHeight = 7;

struct HistogramFixture {
    test::WindowFixture w;
    HistogramFixture() {
        w.SetFrame(test::NoiseFrame(kWidth, kHeight, 5), kWidth, kHeight);
        w.Load();
        test::Click(dlg().Button(kCreateTable));  // "Create table"
    }
    CImbricaDlg& dlg() { return *w.dlg; }
    CHistogramWindow& Open() {
        // The keys go to the window: a progress window ("Create table") may have taken the
        // activation with it.
        [[maybe_unused]] const bool active = test::Reactivate(dlg());
        QTest::keyClick(&dlg(), Qt::Key_H, Qt::ControlModifier);
        CHistogramWindow* window = dlg().HistogramView().Window();
        if (window) {
            [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(window);
        }
        return *window;
    }
    const uint8_t* Slot(int slot) { return dlg().Slots()[size_t(slot - 1)].GetData(); }
};

// The middle of value v's bar, and the boundary before value v, in plot coordinates.
QPoint BarMiddle(const CHistogramPlot& plot, int v) {
    return {(plot.XOfValue(v) + plot.XOfValue(v + 1)) / 2, plot.height() / 2};
}
QPoint Boundary(const CHistogramPlot& plot, int v) {
    return {plot.XOfValue(v), plot.height() / 2};
}

// The pointer over the plot without a button. Sent to the plot itself: a move of the test
// cursor goes to whichever top-level window is under it, and the screen of the tests is small
// enough for the main window to cover the histogram window.
void Hover(CHistogramPlot& plot, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(plot.mapToGlobal(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&plot, &move);
}

void Drag(CHistogramPlot& plot, QPoint from, QPoint to) {
    QTest::mousePress(&plot, Qt::LeftButton, {}, from);
    QTest::mouseMove(&plot, (from + to) / 2);
    QTest::mouseMove(&plot, to);
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, to);
}

}  // namespace

class HistogramWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void attributeViewShowsTheSlotsCounts();
    void thresholdDragSetsTheThreshold();
    void rangeDragMovesCentreAndWidth_data();
    void rangeDragMovesCentreAndWidth();
    void dragsShowWhatTheSlidersShow_data();
    void dragsShowWhatTheSlidersShow();
    void newVexelPlotsEveryPickedRowWithItsBins();
    void readoutAndScale();
    void measuresFieldFollowsTheView();
    void placeIsRemembered();
    void frameStaysOnTheScreen_data();
    void frameStaysOnTheScreen();
    void opensOverThePictureNotTheControls();
    void menuEntryAndStatusField();
    void logScaleLiftsSmallCounts();

private:
    QTemporaryDir m_settings;
};

void HistogramWindowTest::initTestCase() {
    QVERIFY(m_settings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
}

void HistogramWindowTest::attributeViewShowsTheSlotsCounts() {
    HistogramFixture f;
    test::Click(f.dlg().Button(kIntensity));  // HSI intensity, slot 3
    CHistogramWindow& window = f.Open();
    QCOMPARE(window.PlotCount(), 1);
    std::array<int64_t, 256> expected{};
    for (int i = 0; i < kWidth * kHeight; ++i) {
        ++expected[f.Slot(3)[i]];
    }
    QVERIFY(window.Plot(0)->Counts() == expected);
    // The plot names the image by its model rightly.
    QCOMPARE(window.Plot(0)->Caption(), QStringLiteral("HSI model - Intensity"));
    // The RGB image has no attribute histogram.
    test::Click(f.dlg().Button(kRgbImage));
    f.dlg().HistogramView().Refresh();
    QCOMPARE(window.PlotCount(), 0);
}

void HistogramWindowTest::thresholdDragSetsTheThreshold() {
    HistogramFixture f;
    test::Click(f.dlg().Button(kIntensity));
    test::Click(f.dlg().Button(kVexel));       // "Vexel"
    test::Click(f.dlg().Button(kUpperRadio));  // "Upper"
    CHistogramWindow& window = f.Open();
    CHistogramPlot& plot = *window.Plot(0);
    Drag(plot, Boundary(plot, 128), Boundary(plot, 60));
    QCOMPARE(int(f.dlg().Threshold()), 60);
    QCOMPARE(f.dlg().Slider(kThresholdSlider)->value(), 60);
    QCOMPARE(f.dlg().Edit(kThresholdEdit)->text(), QStringLiteral("60"));
    // The picture is the upper approximation at 60: a 2 x 2 block is black when one of its
    // pixels is below 60.
    const std::vector<uint8_t> shown = test::DisplayGrey(f.dlg());
    int64_t dark = 0;
    for (int t = 0; t + 2 < kHeight; t += 2) {
        for (int l = 0; l + 2 < kWidth; l += 2) {
            bool anyDark = false;
            for (int y = t; y < t + 2; ++y) {
                for (int x = l; x < l + 2; ++x) {
                    anyDark = anyDark || f.Slot(3)[y * kWidth + x] < 60;
                    dark += f.Slot(3)[y * kWidth + x] < 60;
                }
            }
            QCOMPARE(int(shown[size_t(t * kWidth + l)]), anyDark ? 0 : 255);
        }
    }
    // 2 x 2 blocks from 0 cover rows 0-5 and columns 0-7 of the 10 x 7 frame; the window
    // follows the picture once the step's events are done.
    QTRY_VERIFY2(window.Measures().startsWith(QString("pixels 48 · dark %1 ·").arg(dark)),
                 qPrintable(window.Measures()));
}

void HistogramWindowTest::rangeDragMovesCentreAndWidth_data() {
    QTest::addColumn<int>("fromValue");
    QTest::addColumn<bool>("onEdge");
    QTest::addColumn<int>("toValue");
    QTest::addColumn<int>("centre");
    QTest::addColumn<int>("width");
    // Row 3 starts with centre 100 and width 20: values 81 to 119, nHigh 120.
    QTest::newRow("body moves the centre") << 105 << false << 135 << 130 << 20;
    QTest::newRow("body stops at 255") << 105 << false << 255 << 250 << 20;
    // An edge moves alone, the other bound kept: with it a range is 2, 3, 6, 7, 10, ... values
    // long, so the edge lands on the pointer where it can, else one value off.
    QTest::newRow("high edge widens") << 120 << true << 150 << 116 << 35;         // [81, 151)
    QTest::newRow("high edge narrows") << 120 << true << 90 << 86 << 5;           // [81, 91)
    QTest::newRow("low edge widens") << 81 << true << 70 << 95 << 25;             // [70, 120)
    QTest::newRow("low edge narrows") << 81 << true << 100 << 110 << 10;          // [101, 120)
    QTest::newRow("low edge to the first value") << 81 << true << 0 << 60 << 60;  // [1, 120)
}

void HistogramWindowTest::rangeDragMovesCentreAndWidth() {
    QFETCH(int, fromValue);
    QFETCH(bool, onEdge);
    QFETCH(int, toValue);
    QFETCH(int, centre);
    QFETCH(int, width);
    HistogramFixture f;
    test::Click(f.dlg().Button(kNewVexel));  // "New vexel"
    test::Click(f.dlg().Button(AttributeRow(3).checkBox));
    f.dlg().SetRowRangeFromHistogram(3, 100, 20);
    CHistogramWindow& window = f.Open();
    QCOMPARE(window.PlotCount(), 1);
    CHistogramPlot& plot = *window.Plot(0);
    QCOMPARE(plot.Caption(), QStringLiteral("Row 3: HSI model - Intensity"));
    const QPoint from = onEdge ? Boundary(plot, fromValue) : BarMiddle(plot, fromValue);
    const QPoint to = onEdge ? Boundary(plot, toValue) : BarMiddle(plot, toValue);
    Drag(plot, from, to);
    QCOMPARE(f.dlg().RowCentre(3), centre);
    QCOMPARE(f.dlg().RowWidth(3), width);
    if (onEdge) {
        const ValueRange dragged = RangeOfRow(centre, width);
        QCOMPARE(fromValue == 120 ? dragged.nLow : dragged.nHigh, fromValue == 120 ? 81 : 120);
    }
    QCOMPARE(f.dlg().Slider(AttributeRow(3).centreSlider)->value(), centre);
    QCOMPARE(f.dlg().Slider(AttributeRow(3).widthSlider)->value(), width);
    QCOMPARE(f.dlg().Edit(AttributeRow(3).centreEdit)->text(), QString::number(centre));
    QCOMPARE(f.dlg().Edit(AttributeRow(3).widthEdit)->text(), QString::number(width));
    // The new vexel was recomputed for the dragged range.
    const ValueRange range = RangeOfRow(centre, width);
    const uint8_t* result = f.dlg().Engine().GetResult();
    int64_t inside = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        const bool in = f.Slot(3)[i] >= range.nLow && f.Slot(3)[i] < range.nHigh;
        inside += in;
        QCOMPARE(int(result[i]), in ? 0 : 255);
    }
    QTRY_VERIFY2(window.Measures().startsWith(QString("inside %1 (").arg(inside)),
                 qPrintable(window.Measures()));
}

void HistogramWindowTest::dragsShowWhatTheSlidersShow_data() {
    QTest::addColumn<bool>("newVexel");
    QTest::addColumn<int>("fromValue");
    QTest::addColumn<bool>("onEdge");
    QTest::addColumn<int>("toValue");
    QTest::addColumn<int>("sliderId");  // the slider whose thumb makes the same change
    QTest::addColumn<int>("position");  // where the drag ends
    QTest::newRow("threshold line") << false << 128 << true << 60 << int(kThresholdSlider) << 60;
    QTest::newRow("range body") << true << 105 << false << 135 << AttributeRow(3).centreSlider
                                << 130;
}

// A drag in the histogram and a drag of the slider's thumb through the same positions show
// the same, in the same order: at every picture shown the same picture, edits, thumbs, wait
// cursors and messages, and then the same measures.
void HistogramWindowTest::dragsShowWhatTheSlidersShow() {
    QFETCH(bool, newVexel);
    QFETCH(int, fromValue);
    QFETCH(bool, onEdge);
    QFETCH(int, toValue);
    QFETCH(int, sliderId);
    QFETCH(int, position);
    struct Seen {
        std::vector<uint8_t> picture;
        QStringList edits;
        std::vector<int> thumbs;
        int waitCursors;
        size_t messages;
        bool operator==(const Seen&) const = default;
    };
    // The thumb's positions at each picture of the histogram's drag, for the slider's.
    std::vector<int> positions;
    auto run = [&](bool byHistogram) {
        HistogramFixture f;
        if (newVexel) {
            test::Click(f.dlg().Button(kNewVexel));
            test::Click(f.dlg().Button(AttributeRow(3).checkBox));
            f.dlg().SetRowRangeFromHistogram(3, 100, 20);
        } else {
            test::Click(f.dlg().Button(kIntensity));
            test::Click(f.dlg().Button(kVexel));
            test::Click(f.dlg().Button(kUpperRadio));
        }
        CHistogramWindow& window = f.Open();
        QCoreApplication::processEvents();
        const AttributeRowIds& row = AttributeRow(3);
        std::vector<Seen> seen;
        QObject::connect(&f.dlg(), &CImbricaDlg::ImageShown, [&] {
            Seen now{test::DisplayGrey(f.dlg()),
                     {},
                     {},
                     f.w.services.waitCursorShown,
                     f.w.services.messages.size()};
            for (int id :
                 std::initializer_list<int>{kThresholdEdit, row.centreEdit, row.widthEdit}) {
                now.edits << f.dlg().Edit(id)->text();
            }
            for (int id :
                 std::initializer_list<int>{kThresholdSlider, row.centreSlider, row.widthSlider}) {
                now.thumbs.push_back(f.dlg().Slider(id)->sliderPosition());
            }
            seen.push_back(now);
        });
        if (byHistogram) {
            CHistogramPlot& plot = *window.Plot(0);
            Drag(plot, onEdge ? Boundary(plot, fromValue) : BarMiddle(plot, fromValue),
                 onEdge ? Boundary(plot, toValue) : BarMiddle(plot, toValue));
            const size_t thumb = sliderId == kThresholdSlider   ? 0
                                 : sliderId == row.centreSlider ? 1
                                                                : 2;
            for (const Seen& picture : seen) {
                positions.push_back(picture.thumbs[thumb]);
            }
        } else {
            QSlider* slider = f.dlg().Slider(sliderId);
            slider->setSliderDown(true);
            for (int p : positions) {
                slider->setSliderPosition(p);
            }
            slider->setSliderDown(false);
        }
        QTest::qWait(20);
        return std::pair{seen, window.Measures()};
    };
    const auto [byHistogram, measuresByHistogram] = run(true);
    QVERIFY(!positions.empty());
    QCOMPARE(positions.back(), position);
    const auto [bySlider, measuresBySlider] = run(false);
    QVERIFY(byHistogram == bySlider);
    QCOMPARE(measuresByHistogram, measuresBySlider);
}

void HistogramWindowTest::newVexelPlotsEveryPickedRowWithItsBins() {
    HistogramFixture f;
    test::Click(f.dlg().Button(kNewVexel));
    for (int row : {2, 7}) {
        test::Click(f.dlg().Button(AttributeRow(row).checkBox));
    }
    f.dlg().Slider(kBinsSlider)->setSliderPosition(64);  // bins of width 64 ... clamped to 32
    CHistogramWindow& window = f.Open();
    QCOMPARE(window.PlotCount(), 2);
    QVERIFY(window.Plot(0)->Counts() == f.dlg().HistogramView().SlotHistogram(2));
    QVERIFY(window.Plot(1)->Counts() == f.dlg().HistogramView().SlotHistogram(7));
    // A drag on the second plot changes row 7, not row 2.
    const int centre2 = f.dlg().RowCentre(2);
    f.dlg().SetRowRangeFromHistogram(7, 60, 11);
    f.dlg().HistogramView().Refresh();
    CHistogramPlot& plot = *window.Plot(1);
    Drag(plot, BarMiddle(plot, 55), BarMiddle(plot, 75));
    QCOMPARE(f.dlg().RowCentre(7), 80);
    QCOMPARE(f.dlg().RowCentre(2), centre2);
}

void HistogramWindowTest::readoutAndScale() {
    HistogramFixture f;
    test::Click(f.dlg().Button(kIntensity));
    CHistogramWindow& window = f.Open();
    CHistogramPlot& plot = *window.Plot(0);
    const int value = f.Slot(3)[0];
    Hover(plot, BarMiddle(plot, value));
    const int64_t count = plot.Counts()[size_t(value)];
    QCOMPARE(
        window.Readout(),
        QString(count == 1 ? "value %1: %2 pixel" : "value %1: %2 pixels").arg(value).arg(count));
    QVERIFY(!plot.LogScale());
    window.findChild<QCheckBox*>("logScale")->click();
    QVERIFY(plot.LogScale());
}

void HistogramWindowTest::measuresFieldFollowsTheView() {
    HistogramFixture f;
    QLabel* field = f.dlg().HistogramView().MeasuresField();
    test::Click(f.dlg().Button(kIntensity));
    test::Click(f.dlg().Button(kVexel));
    test::Click(f.dlg().Button(kLowerRadio));  // "Lower"
    QTRY_VERIFY(field->text().startsWith("pixels 48 · "));
    // All shifts: rows 0-5 and columns 0-8 lie inside a block of some shift.
    test::Click(f.dlg().Button(kAllShifts));
    QTRY_VERIFY2(field->text().startsWith("pixels 54 · "), qPrintable(field->text()));
    // The lower union on view is counted as the engine made it: the same figures as when
    // both unions are made afresh.
    QVERIFY(f.dlg().Engine().GetShiftUnion());
    ApproximationMeasures afresh;
    QCOMPARE(MeasureApproximation({f.Slot(3), kWidth, kHeight, 2, 2, 0, 0, 128, true}, afresh),
             MeasureStatus::Ok);
    QCOMPARE(field->text(), CHistogramController::ApproximationText(afresh));
    test::Click(f.dlg().Button(kNewVexel));
    QTRY_COMPARE(field->text(), QStringLiteral("inside 70 (100.00%) · outside 0 (0.00%)"));
    test::Click(f.dlg().Button(kRgbImage));
    QTRY_COMPARE(field->text(), QString());
    QVERIFY(!field->isVisible());
}

void HistogramWindowTest::menuEntryAndStatusField() {
    HistogramFixture f;
    // View > Histogram, Ctrl+H, opens the window.
    auto* view = f.dlg().findChild<QMenuBar*>("menuBar")->findChild<QMenu*>("menuView");
    QVERIFY(view);
    QAction* entry = nullptr;
    for (QAction* action : view->actions()) {
        if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_H)) {
            entry = action;
        }
    }
    QVERIFY(entry);
    QCOMPARE(entry->text(), QStringLiteral("&Histogram"));
    entry->trigger();
    QVERIFY(f.dlg().HistogramView().Window() && f.dlg().HistogramView().Window()->isVisible());
    // The measures sit on the status bar and show in the approximation views only.
    QLabel* field = f.dlg().HistogramView().MeasuresField();
    QVERIFY(f.dlg().findChild<QStatusBar*>("statusBar")->isAncestorOf(field));
    QVERIFY(!field->isVisible());
    test::Click(f.dlg().Button(kIntensity));
    test::Click(f.dlg().Button(kVexel));
    test::Click(f.dlg().Button(kUpperRadio));  // "Upper"
    QTRY_VERIFY(field->isVisible());
    QCOMPARE(f.dlg().HistogramView().Window()->Measures(), field->text());
}

// One pixel of a value beside a thousand of another: a bar one pixel high on the linear scale,
// log(1 + 1) / log(1 + 1000) of the plot's height on the logarithmic one.
void HistogramWindowTest::logScaleLiftsSmallCounts() {
    CHistogramPlot plot;
    constexpr int kPlotHeight = 200;
    plot.resize(6 + 512 + 6, 18 + kPlotHeight + 16);  // the plot's margins around 512 x 200
    Histogram counts{};
    counts[10] = 1000;
    counts[200] = 1;
    plot.SetCounts(counts);
    auto barHeight = [&plot](int v) {
        const QImage image = plot.grab().toImage();
        const int x = (plot.XOfValue(v) + plot.XOfValue(v + 1)) / 2;
        const QColor bar = plot.palette().text().color();
        int height = 0;
        for (int y = 0; y < image.height(); ++y) {
            height += image.pixelColor(x, y) == bar;
        }
        return height;
    };
    QCOMPARE(barHeight(10), kPlotHeight);
    QCOMPARE(barHeight(200), 1);
    QCOMPARE(barHeight(100), 0);
    plot.SetLogScale(true);
    QCOMPARE(barHeight(10), kPlotHeight);
    QCOMPARE(barHeight(200), int(std::lround(std::log(2.0) / std::log(1001.0) * kPlotHeight)));
    QCOMPARE(barHeight(100), 0);
}

void HistogramWindowTest::placeIsRemembered() {
    QPoint placed;
    {
        HistogramFixture f;
        CHistogramWindow& window = f.Open();
        window.move(140, 90);
        placed = window.pos();
        window.hide();
    }
    HistogramFixture f;
    CHistogramWindow& window = f.Open();
    QCOMPARE(window.pos(), placed);
}

void HistogramWindowTest::frameStaysOnTheScreen_data() {
    QTest::addColumn<QPoint>("mainAt");      // the main window's frame, its top-left corner
    QTest::addColumn<QPoint>("remembered");  // where the window was left, or none
    // The histogram window is 600 x 260 and opens beside the main window, whose frame starts
    // at the point given.
    QTest::newRow("beside a main window low on the screen") << QPoint(0, 700) << QPoint();
    QTest::newRow("beside a main window on the right") << QPoint(500, 100) << QPoint();
    QTest::newRow("left above the screen's top") << QPoint(0, 0) << QPoint(100, -40);
    QTest::newRow("left past the bottom right") << QPoint(0, 0) << QPoint(700, 760);
}

// Wherever it opens, the window's whole frame, title bar included, lies on the screen.
void HistogramWindowTest::frameStaysOnTheScreen() {
    QFETCH(QPoint, mainAt);
    QFETCH(QPoint, remembered);
    QSettings().remove("HistogramWindow");
    if (!remembered.isNull()) {
        HistogramFixture f;
        CHistogramWindow& window = f.Open();
        window.move(remembered);
        window.hide();
    }
    HistogramFixture f;
    f.dlg().move(mainAt);
    CHistogramWindow& window = f.Open();
    const QRect room = window.screen()->availableGeometry();
    QVERIFY2(room.contains(window.frameGeometry()),
             qPrintable(QString("frame %1,%2 %3 x %4 outside %5 x %6")
                            .arg(window.frameGeometry().x())
                            .arg(window.frameGeometry().y())
                            .arg(window.frameGeometry().width())
                            .arg(window.frameGeometry().height())
                            .arg(room.width())
                            .arg(room.height())));
}

// A main window as wide as the screen leaves no room beside it: the histogram window opens
// over the picture, never over the controls it drives.
void HistogramWindowTest::opensOverThePictureNotTheControls() {
    QSettings().remove("HistogramWindow");
    HistogramFixture f;
    const QRect room = f.dlg().screen()->availableGeometry();
    f.dlg().move(room.topLeft());
    QVERIFY(f.dlg().frameGeometry().width() + 600 > room.width());
    CHistogramWindow& window = f.Open();
    const QWidget* panel = f.dlg().Control(kLoadImage)->parentWidget();
    const QRect controls(panel->mapToGlobal(QPoint(0, 0)), panel->size());
    const QRect picture(f.dlg().ImageArea()->mapToGlobal(QPoint(0, 0)),
                        f.dlg().ImageArea()->size());
    QVERIFY2(!window.frameGeometry().intersects(controls) ||
                 window.frameGeometry().top() >= picture.top(),
             qPrintable(QString("at %1,%2").arg(window.x()).arg(window.y())));
    QVERIFY(window.geometry().top() >= picture.top());
}

QTEST_MAIN(HistogramWindowTest)
#include "HistogramWindowTest.moc"
