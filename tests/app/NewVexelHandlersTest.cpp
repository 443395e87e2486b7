// SPDX-License-Identifier: GPL-3.0-or-later
// The "New vexel" radio button and its group: which controls it leaves usable, the modes, the
// attribute boxes, and the picture against the engine and against a plain classification.
#include <QAbstractButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include "AppTestSupport.h"
#include "app/ControlIds.h"
#include "app/DialogTemplate.h"

using namespace imbrica;

namespace {

// The sides differ, so code that swaps width and height doesn't go unnoticed. One plane holds 10 *
// 7 = 70 bytes, the size of each picture compared below.
constexpr int kWidth = 10;
constexpr int kHeight = 7;
constexpr int kModes[] = {kNewUpper, kNewLower, kDecision};

// Each test builds its own window, already inside the group: the frame is loaded first, then the
// table is created, then "New vexel" is clicked. A test therefore starts with no row picked and
// "decision" checked.
struct NewVexelWindow {
    test::WindowFixture w;
    NewVexelWindow() {
        w.SetFrame(test::NoiseFrame(kWidth, kHeight, 3), kWidth, kHeight);
        w.Load();
        test::Click(dlg().Button(kCreateTable));
        test::Click(dlg().Button(kNewVexel));
    }
    CImbricaDlg& dlg() { return *w.dlg; }
    // A click toggles the box, so a second Pick of the same row takes it out again. Rows count
    // from 1.
    void Pick(int row) { test::Click(dlg().Button(AttributeRow(row).checkBox)); }
    // Moves the centre first and the width second. The picture is meant to be read only after
    // both, since between them the new centre still goes with the old width.
    void SetRow(int row, int centre, int width) {
        dlg().Slider(AttributeRow(row).centreSlider)->setSliderPosition(centre);
        dlg().Slider(AttributeRow(row).widthSlider)->setSliderPosition(width);
    }
    // 0 where every picked row's value lies in its range (snapped to fixed bins of `bins`
    // under "Upper"), else 255.
    std::vector<uint8_t> Classified(const std::vector<int>& rows, bool upper, int bins) {
        // Starts black and only ever turns pixels white, so the rows combine as a logical AND: one
        // row that rejects a pixel is enough, and no later row can bring it back. With no rows the
        // image stays black.
        std::vector<uint8_t> image(size_t(kWidth * kHeight), 0);
        for (int row : rows) {
            ValueRange r = RangeOfRow(dlg().RowCentre(row), dlg().RowWidth(row));
            if (upper) {
                // Integer division widens the range to whole bins, here `bins` levels wide. With
                // bins = 4, 7 to 11 becomes 4 to 12. An upper end already on a bin edge still
                // moves one bin on: 8 to 12 becomes 8 to 16.
                r = {bins * (r.nLow / bins), bins * (r.nHigh / bins + 1)};
            }
            // Rows count from 1 and slots from 0, so row 9 reads slot index 8.
            const uint8_t* values = dlg().Slots()[row - 1].GetData();
            for (size_t i = 0; i < image.size(); ++i) {
                // The low end belongs to the range and the high end doesn't, so a range whose ends
                // are equal rejects every value.
                if (values[i] < r.nLow || values[i] >= r.nHigh) {
                    image[i] = 255;
                }
            }
        }
        return image;
    }
    // Copies the bytes out, so the returned picture doesn't change when a later click makes the
    // engine compute again.
    std::vector<uint8_t> EngineResult() {
        const uint8_t* result = dlg().Engine().GetResult();
        return std::vector<uint8_t>(result, result + kWidth * kHeight);
    }
};

// Adds up the check states instead of looking for one checked button, so comparing with 1 catches
// both no mode and two modes at once.
int CheckedModes(const CImbricaDlg& dlg) {
    int checked = 0;
    for (int id : kModes) {
        checked += dlg.IsButtonChecked(id);
    }
    return checked;
}

}  // namespace

class NewVexelHandlersTest : public QObject {
    Q_OBJECT
private slots:
    void enteringLeavesOnlyTheGroupUsable();
    void leavingEnablesVexelAgain_data();
    void leavingEnablesVexelAgain();
    void exactlyOneModeStaysChecked_data();
    void exactlyOneModeStaysChecked();
    void rangeRowsFollowTheirBoxes();
    void noPickedRowGivesABlackImage();
    void pictureIsTheClassification_data();
    void pictureIsTheClassification();
    void optionsRecomputeUnderTheWaitCursor();
};

void NewVexelHandlersTest::enteringLeavesOnlyTheGroupUsable() {
    NewVexelWindow n;
    CImbricaDlg& dlg = n.dlg();
    QVERIFY(dlg.IsButtonChecked(kNewVexel));
    for (int id : {kRgbImage, kVexel, kHsiHue, kHsiSaturation, kIntensity, kHslHue, kHslSaturation,
                   kLightness, kHsvHue, kHsvSaturation, kValue}) {
        QVERIFY2(!dlg.IsButtonChecked(id), qPrintable(QString::number(id)));
    }
    QVERIFY(!dlg.Control(kVexel)->isEnabled());
    for (int id :
         {kAverageRadio, kMinRadio, kMaxRadio, kMedianRadio, kApproximationGroup, kThresholdLabel,
          kThresholdEdit, kThresholdSlider, kUpperRadio, kLowerRadio, kBorderRadio, kAllShifts}) {
        QVERIFY2(!dlg.Control(id)->isEnabled(), qPrintable(QString::number(id)));
    }
    for (int id : {kBinsSlider, kBinsEdit, kNewUpper, kNewLower, kDecision, kSaveTable, kKMeansBins,
                   kEntropy}) {
        QVERIFY2(dlg.Control(id)->isEnabled(), qPrintable(QString::number(id)));
    }
    for (int row = 1; row <= 9; ++row) {
        QVERIFY(dlg.Control(AttributeRow(row).checkBox)->isEnabled());
        // No box is checked at start: no row's range controls are usable.
        QVERIFY(!dlg.Control(AttributeRow(row).centreSlider)->isEnabled());
        QVERIFY(!dlg.Control(AttributeRow(row).widthEdit)->isEnabled());
    }
    QVERIFY(dlg.IsButtonChecked(kDecision));
    // No row is picked yet, so nothing rejects a pixel and the picture is black.
    QCOMPARE(test::DisplayGrey(dlg), std::vector<uint8_t>(size_t(kWidth * kHeight), 0));
}

void NewVexelHandlersTest::leavingEnablesVexelAgain_data() {
    QTest::addColumn<int>("view");
    QTest::newRow("RGB image") << int(kRgbImage);
    QTest::newRow("HSV value") << int(kValue);
    QTest::newRow("HSI hue") << int(kHsiHue);
}

void NewVexelHandlersTest::leavingEnablesVexelAgain() {
    QFETCH(int, view);
    NewVexelWindow n;
    CImbricaDlg& dlg = n.dlg();
    // Picking row 4 first makes its range controls usable. Without it, finding them disabled after
    // leaving would prove nothing, as they are disabled from the start.
    n.Pick(4);
    test::Click(dlg.Button(view));
    QVERIFY(dlg.IsButtonChecked(view));
    QVERIFY(!dlg.IsButtonChecked(kNewVexel));
    QVERIFY(dlg.Control(kVexel)->isEnabled());
    // The element type is spelled out because a bare braced list in a range for must have elements
    // of one type, and this one mixes the constants with members of the row.
    for (int id :
         std::initializer_list<int>{kBinsSlider, kBinsEdit, kNewUpper, kNewLower, kDecision,
                                    kSaveTable, kKMeansBins, kEntropy, AttributeRow(4).checkBox,
                                    AttributeRow(4).centreSlider, AttributeRow(4).widthEdit}) {
        QVERIFY2(!dlg.Control(id)->isEnabled(), qPrintable(QString::number(id)));
    }
    // The group keeps its check states for the next visit.
    QVERIFY(dlg.IsButtonChecked(AttributeRow(4).checkBox));
    QVERIFY(dlg.IsButtonChecked(kDecision));
    // "Vexel" works again from there.
    test::Click(dlg.Button(kVexel));
    QVERIFY(dlg.IsButtonChecked(kVexel));
}

void NewVexelHandlersTest::exactlyOneModeStaysChecked_data() {
    QTest::addColumn<QList<int>>("clicks");
    // The mode expected after the last click. The "twice" rows check that clicking a checked mode
    // again leaves it checked rather than clearing it.
    QTest::addColumn<int>("checked");
    QTest::newRow("upper") << QList<int>{kNewUpper} << int(kNewUpper);
    QTest::newRow("upper twice") << QList<int>{kNewUpper, kNewUpper} << int(kNewUpper);
    QTest::newRow("lower") << QList<int>{kNewLower} << int(kNewLower);
    QTest::newRow("upper, lower") << QList<int>{kNewUpper, kNewLower} << int(kNewLower);
    QTest::newRow("lower, decision") << QList<int>{kNewLower, kDecision} << int(kDecision);
    QTest::newRow("decision twice") << QList<int>{kDecision, kDecision} << int(kDecision);
    QTest::newRow("decision, upper, lower, upper")
        << QList<int>{kDecision, kNewUpper, kNewLower, kNewUpper} << int(kNewUpper);
}

void NewVexelHandlersTest::exactlyOneModeStaysChecked() {
    QFETCH(QList<int>, clicks);
    QFETCH(int, checked);
    NewVexelWindow n;
    n.Pick(1);
    // Attached after the window is set up and row 1 is picked, so it counts only the clicks of the
    // data row.
    QSignalSpy shown(n.w.dlg.get(), &CImbricaDlg::ImageShown);
    for (int id : clicks) {
        test::Click(n.dlg().Button(id));
        QCOMPARE(CheckedModes(n.dlg()), 1);
    }
    QVERIFY(n.dlg().IsButtonChecked(checked));
    // One picture per click, even when the mode doesn't change: "decision twice" must show two.
    QCOMPARE(shown.count(), clicks.size());
    QVERIFY(n.w.services.messages.empty());
}

void NewVexelHandlersTest::rangeRowsFollowTheirBoxes() {
    NewVexelWindow n;
    CImbricaDlg& dlg = n.dlg();
    n.Pick(2);
    n.Pick(7);
    for (int row = 1; row <= 9; ++row) {
        const AttributeRowIds& ids = AttributeRow(row);
        for (int id : {ids.centreSlider, ids.centreEdit, ids.widthSlider, ids.widthEdit}) {
            // Both directions are checked: rows 2 and 7 become usable, and the other seven rows
            // stay disabled.
            QCOMPARE(dlg.Control(id)->isEnabled(), row == 2 || row == 7);
        }
    }
}

void NewVexelHandlersTest::noPickedRowGivesABlackImage() {
    NewVexelWindow n;
    CImbricaDlg& dlg = n.dlg();
    n.Pick(3);
    n.Pick(5);
    n.SetRow(3, 200, 5);  // a narrow range: most pixels white
    // Makes sure the picture isn't black before the boxes are cleared. Otherwise the black image
    // at the end could simply be one that never changed.
    QVERIFY(test::DisplayGrey(dlg) != std::vector<uint8_t>(size_t(kWidth * kHeight), 0));
    n.Pick(3);
    n.Pick(5);
    for (int row = 1; row <= 9; ++row) {
        const AttributeRowIds& ids = AttributeRow(row);
        for (int id : {ids.centreSlider, ids.centreEdit, ids.widthSlider, ids.widthEdit}) {
            QVERIFY(!dlg.Control(id)->isEnabled());
        }
    }
    QCOMPARE(test::DisplayGrey(dlg), std::vector<uint8_t>(size_t(kWidth * kHeight), 0));
}

void NewVexelHandlersTest::pictureIsTheClassification_data() {
    QTest::addColumn<QList<int>>("rows");  // row, centre, width, ...
    QTest::addColumn<bool>("upper");
    QTest::addColumn<int>("bins");
    QTest::newRow("row 1, decision") << QList<int>{1, 100, 40} << false << 1;
    QTest::newRow("rows 3 and 9, decision") << QList<int>{3, 90, 50, 9, 160, 70} << false << 1;
    QTest::newRow("row 6, width 0: all white") << QList<int>{6, 127, 0} << false << 1;
    QTest::newRow("row 2, upper, 4 bins") << QList<int>{2, 9, 4} << true << 4;
    QTest::newRow("rows 1 and 8, upper, 16 bins")
        << QList<int>{1, 70, 21, 8, 200, 30} << true << 16;
}

void NewVexelHandlersTest::pictureIsTheClassification() {
    QFETCH(QList<int>, rows);
    QFETCH(bool, upper);
    QFETCH(int, bins);
    NewVexelWindow n;
    CImbricaDlg& dlg = n.dlg();
    std::vector<int> picked;
    // The list is flat, three numbers a row, so its length must be a multiple of three. {3, 90,
    // 50, 9, 160, 70} gives row 3 at i = 0 and row 9 at i = 3.
    for (qsizetype i = 0; i < rows.size(); i += 3) {
        n.Pick(rows[i]);
        n.SetRow(rows[i], rows[i + 1], rows[i + 2]);
        picked.push_back(rows[i]);
    }
    dlg.Slider(kBinsSlider)->setSliderPosition(bins);
    QCOMPARE(dlg.Bins(), bins);
    // "Decision" is checked from the start, so only the upper cases need a click.
    if (upper) {
        test::Click(dlg.Button(kNewUpper));
    }
    // Two separate checks: the first compares the display with a classification worked out by the
    // test itself, the second shows that the display holds the engine's own result.
    QCOMPARE(test::DisplayGrey(dlg), n.Classified(picked, upper, bins));
    QCOMPARE(test::DisplayGrey(dlg), n.EngineResult());
}

void NewVexelHandlersTest::optionsRecomputeUnderTheWaitCursor() {
    NewVexelWindow n;
    CImbricaDlg& dlg = n.dlg();
    n.Pick(9);
    n.SetRow(9, 120, 30);
    const auto plain = test::DisplayGrey(dlg);
    QSignalSpy shown(&dlg, &CImbricaDlg::ImageShown);
    // Setting up the window and the row may already have shown the cursor, so the test compares
    // with this count rather than with zero.
    const int waits = n.w.services.waitCursorShown;
    test::Click(dlg.Button(kEntropy));  // entropy
    QCOMPARE(shown.count(), 1);
    QCOMPARE(test::DisplayGrey(dlg), n.EngineResult());
    // Needed beside the comparison with the engine, which would also hold if the option were
    // ignored.
    QVERIFY(test::DisplayGrey(dlg) != plain);
    test::Click(dlg.Button(kKMeansBins));  // K-means bins
    QCOMPARE(shown.count(), 2);
    QCOMPARE(test::DisplayGrey(dlg), n.EngineResult());
    test::Click(dlg.Button(kEntropy));
    test::Click(dlg.Button(kKMeansBins));
    // Both off again: the plain classification once more.
    QCOMPARE(test::DisplayGrey(dlg), plain);
    // Four option clicks, two on and two off, each show the wait cursor once. A depth of 0 means
    // every one of them was taken back.
    QCOMPARE(n.w.services.waitCursorShown, waits + 4);
    QCOMPARE(n.w.services.waitCursorDepth, 0);
}

QTEST_MAIN(NewVexelHandlersTest)
#include "NewVexelHandlersTest.moc"
