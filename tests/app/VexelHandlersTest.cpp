// SPDX-License-Identifier: GPL-3.0-or-later
// "Vexel", the aggregates, the approximations and "All shifts": what the display shows after
// each click, against the engine's result and against a plain computation of the blocks.
#include <QAbstractButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <algorithm>

#include "AppTestSupport.h"
#include "app/ControlIds.h"

using namespace imbrica;

namespace {

// The frame given to the window and the plain computations share this size, so y * kWidth + x
// addresses the same pixel in both. It also leaves pixels outside the blocks at every block size
// used here.
constexpr int kWidth = 13;
constexpr int kHeight = 9;

// The defaults are 2x2 blocks with no shift. The approximation tests pass Grid{} without moving a
// block slider, so they count on the window starting with the same values.
struct Grid {
    int blockHeight = 2, blockWidth = 2, shiftY = 0, shiftX = 0;
};

// Calls visit(top, left) for every block: tops from the shift while top < h - H, lefts while
// left < w - W.
template <typename Visit>
void ForEachBlock(const Grid& g, int w, int h, Visit visit) {
    // The comparison is strict, so a block that would end exactly on the last row or column is not
    // visited. With 3x3 blocks on 13 by 9 pixels the tops are 0 and 3 (6 < 6 fails) and the lefts
    // 0, 3, 6 and 9: rows 0 to 5 and columns 0 to 11 are covered. Whatever the shift, the last row
    // and column stay outside every block.
    for (int t = g.shiftY; t < h - g.blockHeight; t += g.blockHeight) {
        for (int l = g.shiftX; l < w - g.blockWidth; l += g.blockWidth) {
            visit(t, l);
        }
    }
}

// The block mosaic of `channels`-byte pixels; inside marks the pixels of visited blocks.
std::vector<uint8_t> PlainMosaic(const uint8_t* source, int channels, const Grid& g, int aggregate,
                                 std::vector<bool>& inside) {
    // Starting from a copy means pixels outside the blocks keep their source value. Blocks are
    // read from source, never from out.
    std::vector<uint8_t> out(source, source + kWidth * kHeight * channels);
    // The mask has one entry per pixel, not per byte, whatever the number of channels; assign also
    // drops whatever the caller's vector held before.
    inside.assign(size_t(kWidth * kHeight), false);
    ForEachBlock(g, kWidth, kHeight, [&](int t, int l) {
        // Each channel is aggregated by itself, so the colour of a block need not occur in any of
        // its pixels.
        for (int c = 0; c < channels; ++c) {
            std::vector<int> v;
            for (int y = t; y < t + g.blockHeight; ++y) {
                for (int x = l; x < l + g.blockWidth; ++x) {
                    v.push_back(source[(y * kWidth + x) * channels + c]);
                }
            }
            // Sorting serves min, max and median together: they are the first, the last and the
            // middle element. The average does not depend on it.
            std::sort(v.begin(), v.end());
            const int n = int(v.size());
            int value = 0;
            switch (aggregate) {
                case kAverage:
                    for (int x : v) {
                        value += x;
                    }
                    // Integer division truncates: 10, 20, 31 and 44 add up to 105, and 105 / 4
                    // gives 26.
                    value /= n;
                    break;
                case kMin:
                    value = v.front();
                    break;
                case kMax:
                    value = v.back();
                    break;
                default:
                    // An odd count takes the middle element, v[4] of nine. An even count takes the
                    // truncated mean of the two middle ones: for 10, 20, 31, 44 that is (20 + 31)
                    // / 2 = 25.
                    value = n % 2 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
            }
            for (int y = t; y < t + g.blockHeight; ++y) {
                for (int x = l; x < l + g.blockWidth; ++x) {
                    out[(y * kWidth + x) * channels + c] = uint8_t(value);
                    inside[size_t(y * kWidth + x)] = true;
                }
            }
        }
    });
    return out;
}

// The values are the ids of the radio buttons, so one kind both selects the formula in
// PlainApproximation and names the button to click.
enum Kind { kUpper = kUpperRadio, kLower = kLowerRadio, kBorder = kBorderRadio };

// 0 or 255 per block: Upper blackens a block with a dark pixel (v < t), Lower a block of dark
// pixels only, Border a block with a row holding both kinds.
std::vector<uint8_t> PlainApproximation(const uint8_t* source, const Grid& g, int threshold,
                                        int kind, std::vector<bool>& inside) {
    // Pixels outside the blocks stay 0, the same value as a black block. Only the inside mask
    // tells the two apart.
    std::vector<uint8_t> out(size_t(kWidth * kHeight), 0);
    inside.assign(out.size(), false);
    ForEachBlock(g, kWidth, kHeight, [&](int t, int l) {
        bool anyDark = false, allDark = true, mixedRow = false;
        for (int y = t; y < t + g.blockHeight; ++y) {
            bool rowDark = false, rowLight = false;
            for (int x = l; x < l + g.blockWidth; ++x) {
                // The comparison is strict: at threshold 128 a pixel of 127 is dark and one of 128
                // is light. At threshold 0 no pixel is dark.
                const bool dark = source[y * kWidth + x] < threshold;
                anyDark |= dark;
                allDark &= dark;
                (dark ? rowDark : rowLight) = true;
            }
            // Rows are judged one at a time. A dark row above a light row does not count as mixed,
            // and a block one pixel wide never has a mixed row.
            mixedRow |= rowDark && rowLight;
        }
        // Example at threshold 128 with the rows 100, 127 and 90, 128: one pixel is dark, so Upper
        // gives black; 128 is light, so Lower gives white; the second row holds both kinds, so
        // Border gives black.
        const bool black = kind == kUpper ? anyDark : kind == kLower ? allDark : mixedRow;
        for (int y = t; y < t + g.blockHeight; ++y) {
            for (int x = l; x < l + g.blockWidth; ++x) {
                out[size_t(y * kWidth + x)] = black ? 0 : 255;
                inside[size_t(y * kWidth + x)] = true;
            }
        }
    });
    return out;
}

// 255 where some shift leaves the pixel white inside one of its blocks, else 0.
std::vector<uint8_t> PlainShiftUnion(const uint8_t* source, int blockHeight, int blockWidth,
                                     int threshold, int kind) {
    // A pixel starts at 0 and can only be raised to 255, so the order of the shifts does not
    // matter. Pixels that no shift covers, such as the last row and column, end as 0, which makes
    // the result comparable over the whole display.
    std::vector<uint8_t> shiftUnion(size_t(kWidth * kHeight), 0);
    // Shifts run from 0 to one less than the block size, since a shift by a full block would meet
    // the same grid lines again. A 3x2 block gives 6 shifts.
    for (int sy = 0; sy < blockHeight; ++sy) {
        for (int sx = 0; sx < blockWidth; ++sx) {
            std::vector<bool> inside;
            const auto one = PlainApproximation(source, {blockHeight, blockWidth, sy, sx},
                                                threshold, kind, inside);
            for (size_t i = 0; i < one.size(); ++i) {
                if (inside[i] && one[i] != 0) {
                    shiftUnion[i] = 255;
                }
            }
        }
    }
    return shiftUnion;
}

// The bytes of `shown` where `inside` is set, beside the same bytes of `expected`.
void CompareInside(const std::vector<uint8_t>& shown, const std::vector<uint8_t>& expected,
                   const std::vector<bool>& inside, int channels) {
    int blockPixels = 0;
    for (size_t i = 0; i < inside.size(); ++i) {
        if (!inside[i]) {
            continue;
        }
        ++blockPixels;
        for (int c = 0; c < channels; ++c) {
            // On a mismatch QCOMPARE marks the test as failed and returns from this helper only;
            // the calling test goes on with its next statement.
            QCOMPARE(int(shown[i * channels + c]), int(expected[i * channels + c]));
        }
    }
    // An empty mask would let the loop pass without comparing anything, so at least one block
    // pixel is required.
    QVERIFY(blockPixels > 0);
}

// Repeats each grey byte three times, to match the three bytes per pixel that DisplayPixels
// yields.
std::vector<uint8_t> Expand(const uint8_t* grey, size_t count) {
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < count; ++i) {
        rgb.insert(rgb.end(), {grey[i], grey[i], grey[i]});
    }
    return rgb;
}

// The thumb dragged to a position: the slider reports it as thumb tracking.
void Drag(QSlider* slider, int position) {
    // Qt clamps the position to the slider's range and does nothing when it is already there, so
    // dragging to the current value triggers no recomputation.
    slider->setSliderPosition(position);
}

// A window with a noisy frame, its attribute images, and the chosen view under "Vexel".
struct VexelWindow {
    test::WindowFixture w;
    // Slot 0 stays with the colour frame; a positive slot picks an attribute image. The order
    // matters: the table is created before an attribute view is chosen, and "Vexel" is clicked
    // last so that it works on that view.
    explicit VexelWindow(int slot) {
        w.SetFrame(test::NoiseFrame(kWidth, kHeight, 7), kWidth, kHeight);
        w.Load();
        test::Click(w.dlg->Button(kCreateTable));
        if (slot > 0) {
            test::Click(w.dlg->Button(ColourModelRadio(slot)));
        }
        test::Click(w.dlg->Button(kVexel));
    }
    CImbricaDlg& dlg() { return *w.dlg; }
    // Slot numbers count from 1 while the array counts from 0, so this must not be called with
    // slot 0, the colour frame.
    const uint8_t* Slot(int slot) { return w.dlg->Slots()[slot - 1].GetData(); }
    // The whole display shows the engine's 8-bit result.
    void ExpectEngineResultShown() {
        // The null check comes first because Expand reads through the pointer. The result is read
        // as one byte per pixel, so this suits attribute slots; the colour frame's result has
        // three.
        QVERIFY(dlg().Engine().GetResult());
        QCOMPARE(test::DisplayPixels(dlg()),
                 Expand(dlg().Engine().GetResult(), size_t(kWidth * kHeight)));
    }
};

}  // namespace

// Qt Test runs the private slots as tests; one whose name ends in _data fills the table for its
// partner, which then runs once per row and reads it with QFETCH. Every test builds its own
// VexelWindow, so no dialog state passes from one to the next.
class VexelHandlersTest : public QObject {
    Q_OBJECT
private slots:
    void mosaicShowsTheAggregateOfEachBlock_data();
    void mosaicShowsTheAggregateOfEachBlock();
    void vexelOfAnAttributeOffersTheApproximations();
    void approximationsShowTheirBlocks_data();
    void approximationsShowTheirBlocks();
    void blockSizeChangeRecomputesTheApproximation();
    void allShiftsShowsTheUnionAndClearingItOneShift_data();
    void allShiftsShowsTheUnionAndClearingItOneShift();
    void vexelAgainLeavesAllShiftsOffForLaterSteps();
    void vexelWithoutASourceSaysSo();
};

void VexelHandlersTest::mosaicShowsTheAggregateOfEachBlock_data() {
    QTest::addColumn<int>("slot");  // 0: the colour frame
    QTest::addColumn<int>("radio");
    QTest::addColumn<int>("aggregate");
    QTest::addColumn<int>("blockHeight");
    QTest::addColumn<int>("blockWidth");
    QTest::newRow("colour frame, average, 2x2")
        << 0 << int(kAverageRadio) << int(kAverage) << 2 << 2;
    QTest::newRow("colour frame, min, 3x4") << 0 << int(kMinRadio) << int(kMin) << 3 << 4;
    QTest::newRow("colour frame, max, 2x2") << 0 << int(kMaxRadio) << int(kMax) << 2 << 2;
    // Nine values per block take the odd branch of the median; the 2x2 and 3x2 median rows below
    // take the even one.
    QTest::newRow("colour frame, median, 3x3") << 0 << int(kMedianRadio) << int(kMedian) << 3 << 3;
    QTest::newRow("intensity, average, 2x5") << 3 << int(kAverageRadio) << int(kAverage) << 2 << 5;
    // With 1x1 blocks the aggregate of a single value is that value, so the blocks must show the
    // source unchanged.
    QTest::newRow("intensity, min, 1x1") << 3 << int(kMinRadio) << int(kMin) << 1 << 1;
    QTest::newRow("HSV value, max, 4x2") << 9 << int(kMaxRadio) << int(kMax) << 4 << 2;
    QTest::newRow("HSL hue, median, 2x2") << 4 << int(kMedianRadio) << int(kMedian) << 2 << 2;
    QTest::newRow("HSI saturation, median, 3x2")
        << 2 << int(kMedianRadio) << int(kMedian) << 3 << 2;
}

void VexelHandlersTest::mosaicShowsTheAggregateOfEachBlock() {
    QFETCH(int, slot);
    QFETCH(int, radio);
    QFETCH(int, aggregate);
    QFETCH(int, blockHeight);
    QFETCH(int, blockWidth);
    VexelWindow v(slot);
    CImbricaDlg& dlg = v.dlg();
    QVERIFY(dlg.IsButtonChecked(kVexel));
    QVERIFY(dlg.IsButtonChecked(slot == 0 ? kRgbImage : ColourModelRadio(slot)));
    Drag(dlg.Slider(kBlockHeightSlider), blockHeight);
    Drag(dlg.Slider(kBlockWidthSlider), blockWidth);
    test::Click(dlg.Button(radio));
    // Exactly the clicked aggregate may be checked, so the click must also have cleared the one
    // chosen before.
    for (int id : {kAverageRadio, kMinRadio, kMaxRadio, kMedianRadio}) {
        QCOMPARE(dlg.IsButtonChecked(id), id == radio);
    }
    QCOMPARE(dlg.Aggregate(), aggregate);

    const Grid grid{blockHeight, blockWidth, 0, 0};
    std::vector<bool> inside;
    const std::vector<uint8_t> shown = test::DisplayPixels(dlg);
    if (slot == 0) {
        const auto expected = PlainMosaic(dlg.FrameSource()->Pixels(), 3, grid, aggregate, inside);
        // The plain mosaic is compared inside the blocks only. The comparison with the engine's
        // result then covers all 13 * 9 * 3 = 351 bytes, including the pixels outside.
        CompareInside(shown, expected, inside, 3);
        const uint8_t* result = dlg.Engine().GetResult();
        QCOMPARE(shown, std::vector<uint8_t>(result, result + kWidth * kHeight * 3));
    } else {
        const auto expected = PlainMosaic(v.Slot(slot), 1, grid, aggregate, inside);
        CompareInside(test::DisplayGrey(dlg), expected, inside, 1);
        v.ExpectEngineResultShown();
    }
}

void VexelHandlersTest::vexelOfAnAttributeOffersTheApproximations() {
    // Slot 0 is the colour frame and slot 6 an attribute image, so the same loop checks that the
    // approximation controls are disabled for one and enabled for the other.
    for (int slot : {0, 6}) {
        VexelWindow v(slot);
        CImbricaDlg& dlg = v.dlg();
        for (int id : {kApproximationGroup, kThresholdLabel, kThresholdEdit, kThresholdSlider,
                       kUpperRadio, kLowerRadio, kBorderRadio}) {
            QCOMPARE(dlg.Control(id)->isEnabled(), slot != 0);
        }
        // "All shifts" is disabled for both sources, as no approximation has been chosen yet.
        QVERIFY(!dlg.Control(kAllShifts)->isEnabled());
        for (int id : {kAverageRadio, kMinRadio, kMaxRadio, kMedianRadio}) {
            QVERIFY(dlg.Control(id)->isEnabled());
        }
        QVERIFY(!dlg.IsButtonChecked(kNewVexel));
    }
}

void VexelHandlersTest::approximationsShowTheirBlocks_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("slot");
    QTest::newRow("upper, 128, intensity") << int(kUpper) << 128 << 3;
    QTest::newRow("lower, 128, intensity") << int(kLower) << 128 << 3;
    QTest::newRow("border, 128, intensity") << int(kBorder) << 128 << 3;
    // No byte is below 0, so every block must come out white.
    QTest::newRow("upper, 0, value: no dark pixel") << int(kUpper) << 0 << 9;
    QTest::newRow("lower, 200, HSV saturation") << int(kLower) << 200 << 8;
    QTest::newRow("border, 60, HSL lightness") << int(kBorder) << 60 << 6;
}

void VexelHandlersTest::approximationsShowTheirBlocks() {
    QFETCH(int, kind);
    QFETCH(int, threshold);
    QFETCH(int, slot);
    VexelWindow v(slot);
    CImbricaDlg& dlg = v.dlg();
    Drag(dlg.Slider(kThresholdSlider), threshold);
    QCOMPARE(int(dlg.Threshold()), threshold);
    // Upper and Lower first, so that the chosen one must uncheck an earlier one.
    test::Click(dlg.Button(kind == kUpper ? kLower : kUpper));
    test::Click(dlg.Button(kind));
    for (int id : {kUpperRadio, kLowerRadio, kBorderRadio}) {
        QCOMPARE(dlg.IsButtonChecked(id), id == kind);
    }
    // Choosing an approximation disables the aggregates and enables "All shifts", the reverse of
    // the state right after "Vexel".
    for (int id : {kAverageRadio, kMinRadio, kMaxRadio, kMedianRadio}) {
        QVERIFY(!dlg.Control(id)->isEnabled());
    }
    QVERIFY(dlg.Control(kAllShifts)->isEnabled());
    QVERIFY(!dlg.IsButtonChecked(kAllShifts));

    std::vector<bool> inside;
    const auto expected = PlainApproximation(v.Slot(slot), Grid{}, threshold, kind, inside);
    CompareInside(test::DisplayGrey(dlg), expected, inside, 1);
    v.ExpectEngineResultShown();
}

void VexelHandlersTest::blockSizeChangeRecomputesTheApproximation() {
    VexelWindow v(3);
    CImbricaDlg& dlg = v.dlg();
    test::Click(dlg.Button(kUpper));
    // The spy is created after the click on Upper, so it counts only the images shown by the two
    // key steps, one for each.
    QSignalSpy shown(&dlg, &CImbricaDlg::ImageShown);
    QTest::keyClick(dlg.Slider(kBlockWidthSlider), Qt::Key_Right);  // width 3
    QTest::keyClick(dlg.Slider(kBlockHeightSlider), Qt::Key_Down);  // height 3
    QCOMPARE(shown.count(), 2);
    std::vector<bool> inside;
    const auto expected = PlainApproximation(v.Slot(3), {3, 3, 0, 0}, 128, kUpper, inside);
    CompareInside(test::DisplayGrey(dlg), expected, inside, 1);
    // Only 0 and 255 inside the blocks: the approximation, not the mosaic.
    const auto grey = test::DisplayGrey(dlg);
    // 3x3 blocks cover rows 0 to 5 and columns 0 to 11, so 72 pixels are checked here.
    for (size_t i = 0; i < inside.size(); ++i) {
        QVERIFY(!inside[i] || grey[i] == 0 || grey[i] == 255);
    }
}

void VexelHandlersTest::allShiftsShowsTheUnionAndClearingItOneShift_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("blockHeight");
    QTest::addColumn<int>("blockWidth");
    QTest::newRow("upper, 3x2") << int(kUpper) << 3 << 2;
    QTest::newRow("lower, 2x4") << int(kLower) << 2 << 4;
    QTest::newRow("border, 3x3") << int(kBorder) << 3 << 3;
    // A 1x1 block has the single shift 0, 0, so the union equals the plain approximation.
    QTest::newRow("upper, 1x1: one shift") << int(kUpper) << 1 << 1;
}

void VexelHandlersTest::allShiftsShowsTheUnionAndClearingItOneShift() {
    QFETCH(int, kind);
    QFETCH(int, blockHeight);
    QFETCH(int, blockWidth);
    VexelWindow v(3);
    CImbricaDlg& dlg = v.dlg();
    Drag(dlg.Slider(kBlockHeightSlider), blockHeight);
    Drag(dlg.Slider(kBlockWidthSlider), blockWidth);
    // The sliders are set to the last shift, 2 and 1 for 3x2 blocks. It differs from 0, 0 in the
    // larger blocks, so the checks below can tell a restored shift from one that was reset.
    Drag(dlg.Slider(kShiftYSlider), blockHeight - 1);
    Drag(dlg.Slider(kShiftXSlider), blockWidth - 1);
    test::Click(dlg.Button(kind));

    test::Click(dlg.Button(kAllShifts));
    QVERIFY(dlg.IsButtonChecked(kAllShifts));
    // The whole display is compared, without a mask: pixels that no shift turns white must show 0.
    QCOMPARE(test::DisplayGrey(dlg),
             PlainShiftUnion(v.Slot(3), blockHeight, blockWidth, 128, kind));
    // The shifts in use are the sliders' again.
    QCOMPARE(dlg.ShiftY(), blockHeight - 1);
    QCOMPARE(dlg.ShiftX(), blockWidth - 1);

    // A threshold step unites again with the new threshold.
    QTest::keyClick(dlg.Slider(kThresholdSlider), Qt::Key_Left);
    // The step lowers the threshold from 128 to 127, so pixels of exactly 127 turn from dark to
    // light.
    QCOMPARE(test::DisplayGrey(dlg),
             PlainShiftUnion(v.Slot(3), blockHeight, blockWidth, 127, kind));

    test::Click(dlg.Button(kAllShifts));
    QVERIFY(!dlg.IsButtonChecked(kAllShifts));
    std::vector<bool> inside;
    // The single shift uses the slider positions and the lowered threshold. For 3x2 blocks its
    // grid covers rows 2 to 7 and columns 1 to 10.
    const auto one = PlainApproximation(
        v.Slot(3), {blockHeight, blockWidth, blockHeight - 1, blockWidth - 1}, 127, kind, inside);
    CompareInside(test::DisplayGrey(dlg), one, inside, 1);
    v.ExpectEngineResultShown();
}

void VexelHandlersTest::vexelAgainLeavesAllShiftsOffForLaterSteps() {
    VexelWindow v(3);
    CImbricaDlg& dlg = v.dlg();
    test::Click(dlg.Button(kLower));
    test::Click(dlg.Button(kAllShifts));
    // "Vexel" is clicked while "All shifts" is still checked; it must both clear the box and
    // disable it.
    test::Click(dlg.Button(kVexel));
    QVERIFY(!dlg.IsButtonChecked(kAllShifts));
    QVERIFY(!dlg.Control(kAllShifts)->isEnabled());
    // A shift step writes the members to the controls and recomputes: still the mosaic.
    QTest::keyClick(dlg.Slider(kShiftXSlider), Qt::Key_Right);
    QVERIFY(!dlg.IsButtonChecked(kAllShifts));
    std::vector<bool> inside;
    // The horizontal shift is now 1, so the lefts are 1, 3, 5, 7 and 9. The aggregate is the
    // average because no aggregate button was clicked.
    const auto mosaic = PlainMosaic(v.Slot(3), 1, {2, 2, 0, 1}, kAverage, inside);
    CompareInside(test::DisplayGrey(dlg), mosaic, inside, 1);
    v.ExpectEngineResultShown();
}

void VexelHandlersTest::vexelWithoutASourceSaysSo() {
    VexelWindow v(3);
    CImbricaDlg& dlg = v.dlg();
    test::Click(dlg.Button(kNewVexel));  // the new vexel: no view radio button stays checked
    const auto shown = test::DisplayPixels(dlg);
    QSignalSpy spy(&dlg, &CImbricaDlg::ImageShown);
    // The handler is called directly, so no click changes the checked buttons before it looks for
    // a source.
    dlg.OnVexel();
    // Exactly one message is expected, and the lines below require that no image was shown and
    // that the display kept its pixels.
    QCOMPARE(v.w.services.Texts(), std::vector<std::string>{"Not even one radio button selected!"});
    QCOMPARE(spy.count(), 0);
    QCOMPARE(test::DisplayPixels(dlg), shown);
    for (int id : {kAverageRadio, kMinRadio, kMaxRadio, kMedianRadio}) {
        QVERIFY(dlg.Control(id)->isEnabled());
    }
}

// The Q_OBJECT class is defined in this .cpp, so the moc output has to be included after it;
// without that its meta-object code would be missing at link time.
QTEST_MAIN(VexelHandlersTest)
#include "VexelHandlersTest.moc"
