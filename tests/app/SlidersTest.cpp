// SPDX-License-Identifier: GPL-3.0-or-later
// The sliders and the editable edits: members, line-step limits, when the picture is
// recomputed, the shift limit, the row edits' checks and the threshold edit.
#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include "AppTestSupport.h"
#include "app/ControlIds.h"
#include "app/DialogTemplate.h"

using namespace imbrica;

namespace {

// Drives the main window's sliders and the edits beside them, and checks that the control, the
// window's member and the picture agree afterwards. SliderWindow clicks its way into one of three
// views, and Drag puts a slider at its start. Where pictures are counted, the QSignalSpy on
// ImageShown is made after this setup, so the count holds just what the tested action caused. The
// edit tests activate the window first, because typed text is checked when the focus leaves or on
// Enter, and focus needs an active window.
constexpr int kWidth = 12;
// Both sides of the frame are smaller than the largest block, 16, so the block sliders are also
// tried with blocks that reach past the picture.
constexpr int kHeight = 8;

// The view decides which sliders have an effect, so each test picks the one its slider needs.
// lineSteps carries the value through its table as an int and casts it back.
enum class View { AttributeMosaic, Approximation, NewVexel };

// A noisy frame with its attribute images, in the view the sliders act on: the mosaic of
// intensity, its "Upper" approximation, or the new vexel with row 2 (HSI saturation) picked.
struct SliderWindow {
    test::WindowFixture w;
    // The order matters: the frame is set before it is loaded, and the attribute images have to
    // exist before a button that shows one is clicked.
    explicit SliderWindow(View view) {
        w.SetFrame(test::NoiseFrame(kWidth, kHeight, 11), kWidth, kHeight);
        w.Load();
        test::Click(dlg().Button(kCreateTable));
        if (view == View::NewVexel) {
            test::Click(dlg().Button(kNewVexel));
            // With its box ticked, row 2 takes part in the new vexel and its centre and width
            // sliders can be used.
            test::Click(dlg().Button(AttributeRow(2).checkBox));
        } else {
            test::Click(dlg().Button(kIntensity));
            test::Click(dlg().Button(kVexel));
            if (view == View::Approximation) {
                test::Click(dlg().Button(kUpperRadio));
            }
        }
        // Tests expect an empty list or exact texts, so nothing from the setup may remain in it.
        w.services.messages.clear();
    }
    CImbricaDlg& dlg() { return *w.dlg; }

    // The member a slider sets.
    int Member(int sliderId) {
        // The sliders with an id constant are matched first; the row sliders get their ids from
        // the AttributeRow table and are searched for below.
        switch (sliderId) {
            case kBlockHeightSlider:
                return dlg().BlockHeight();
            case kBlockWidthSlider:
                return dlg().BlockWidth();
            case kShiftYSlider:
                return dlg().ShiftY();
            case kShiftXSlider:
                return dlg().ShiftX();
            case kThresholdSlider:
                return dlg().Threshold();
            case kBinsSlider:
                return dlg().Bins();
        }
        for (int row = 1; row <= 9; ++row) {
            if (sliderId == AttributeRow(row).centreSlider) {
                return dlg().RowCentre(row);
            }
            if (sliderId == AttributeRow(row).widthSlider) {
                return dlg().RowWidth(row);
            }
        }
        // No slider tested here has a negative value, so an id that matches nothing fails the
        // caller's comparison.
        return -1;
    }

    // Row 2's new vexel image with the Decision mode: 0 inside the range, 255 outside.
    std::vector<uint8_t> RowTwoImage(int centre, int width) {
        const ValueRange range = RangeOfRow(centre, width);
        // Rows count from 1 and slots from 0, so row 2 reads slot 1.
        const uint8_t* saturation = dlg().Slots()[1].GetData();
        std::vector<uint8_t> image;
        for (int i = 0; i < kWidth * kHeight; ++i) {
            // The low end belongs to the range and the high end does not: for a range of 80 to
            // 120, a saturation of 80 gives 0 and one of 120 gives 255.
            image.push_back(range.nLow <= saturation[i] && saturation[i] < range.nHigh ? 0 : 255);
        }
        return image;
    }
};

// Dragging the thumb: the slider reports thumb tracking at each new position.
void Drag(QSlider* slider, int position) {
    // With tracking on, as is Qt's default, the value follows at once. Qt bounds the position to
    // the slider's range, so a limit has to be raised before dragging beyond it. Dragging to the
    // position already held signals nothing.
    slider->setSliderPosition(position);
}

// Moves the focus to a control of the active window, as Tab would.
void MoveFocus(QWidget* control) {
    // The edit that had the focus gets its focus-out event during this call, so its check has run
    // when the call returns.
    control->setFocus(Qt::TabFocusReason);
}

// Replaces the text of an edit by typing.
void Type(QLineEdit* edit, const QString& text) {
    // With everything selected, the first key replaces the old text instead of adding to it.
    edit->selectAll();
    if (text.isEmpty()) {
        // keyClicks with an empty text would send no key and leave the old text; Backspace deletes
        // the selection.
        QTest::keyClick(edit, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(edit, text);
    }
}

// The thumb's centre at a value of a vertical slider, in the slider's coordinates.
QPoint ThumbCentre(QSlider* slider) {
    // The option is filled by hand because QSlider's own initStyleOption is protected. It has to
    // describe the slider as QSlider would, or the style computes the thumb's place for another
    // state.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.upsideDown = !slider->invertedAppearance();  // a vertical slider's own rule
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.subControls = QStyle::SC_All;
    // The place of the thumb depends on the style in use, so it is asked for and not worked out
    // from the value.
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

}  // namespace

class SlidersTest : public QObject {
    Q_OBJECT
private slots:
    void smallerBlockLowersTheShift_data();
    void smallerBlockLowersTheShift();
    void lineSteps_data();
    void lineSteps();
    void verticalSlidersHaveTheirMinimumAtTheTop();
    void pageStepsHomeAndEndSetTheMember_data();
    void pageStepsHomeAndEndSetTheMember();
    void rowEditsAreCheckedWhenTheyLoseTheFocus_data();
    void rowEditsAreCheckedWhenTheyLoseTheFocus();
    void thresholdIsCheckedWhenCommitted_data();
    void thresholdIsCheckedWhenCommitted();
    void disabledThresholdIsNeverChecked();
    void escapeTakesBackTheTypedText_data();
    void escapeTakesBackTheTypedText();
};

void SlidersTest::smallerBlockLowersTheShift_data() {
    QTest::addColumn<int>("sizeSlider");
    QTest::addColumn<int>("shiftSlider");
    QTest::addColumn<int>("shiftEdit");
    QTest::addColumn<bool>("byArrows");
    // The ids are cast because a table cell must have exactly the type of its column, and these
    // columns are int.
    QTest::newRow("width, dragged")
        << int(kBlockWidthSlider) << int(kShiftXSlider) << int(kShiftXEdit) << false;
    QTest::newRow("width, arrows")
        << int(kBlockWidthSlider) << int(kShiftXSlider) << int(kShiftXEdit) << true;
    QTest::newRow("height, dragged")
        << int(kBlockHeightSlider) << int(kShiftYSlider) << int(kShiftYEdit) << false;
    QTest::newRow("height, arrows")
        << int(kBlockHeightSlider) << int(kShiftYSlider) << int(kShiftYEdit) << true;
}

// The largest shift is one less than the block size. A block of 5 allows a shift of 4; going down
// to 3 has to pull the shift to 2 with it, in the member, the slider, its range and its edit.
void SlidersTest::smallerBlockLowersTheShift() {
    QFETCH(int, sizeSlider);
    QFETCH(int, shiftSlider);
    QFETCH(int, shiftEdit);
    QFETCH(bool, byArrows);
    SliderWindow s(View::AttributeMosaic);
    CImbricaDlg& dlg = s.dlg();
    QSlider* size = dlg.Slider(sizeSlider);
    QSlider* shift = dlg.Slider(shiftSlider);
    // The block starts at 2, so only shifts 0 and 1 exist until it is enlarged.
    QCOMPARE(shift->maximum(), 1);
    // The block has to grow before the shift is dragged, since the shift slider would otherwise
    // stop at 1.
    Drag(size, 5);
    QCOMPARE(shift->maximum(), 4);
    Drag(shift, 4);
    QCOMPARE(s.Member(shiftSlider), 4);
    QSignalSpy shown(&dlg, &CImbricaDlg::ImageShown);
    if (byArrows) {
        // Towards the minimum: left for the horizontal slider, up for the vertical one.
        const Qt::Key key = sizeSlider == kBlockWidthSlider ? Qt::Key_Left : Qt::Key_Up;
        QTest::keyClick(size, key);
        // One step takes the block from 5 to 4, which already lowers the shift from 4 to 3; the
        // second step ends at 3 and 2.
        QCOMPARE(s.Member(shiftSlider), 3);
        QTest::keyClick(size, key);
    } else {
        // One jump from 5 to 3 has to lower the shift by two at once.
        Drag(size, 3);
    }
    QCOMPARE(s.Member(sizeSlider), 3);
    QCOMPARE(s.Member(shiftSlider), 2);
    QCOMPARE(shift->minimum(), 0);
    QCOMPARE(shift->maximum(), 2);
    QCOMPARE(shift->value(), 2);
    QCOMPARE(dlg.Edit(shiftEdit)->text(), QString("2"));
    // Relies on the edit of a size slider having the id that follows the slider's.
    QCOMPARE(dlg.Edit(sizeSlider + 1)->text(), QString("3"));
    // Two key steps show two pictures and one drag shows one: lowering the shift along with the
    // block must not show another.
    QCOMPARE(shown.count(), byArrows ? 2 : 1);
    // The picture is the engine's result for the new grid.
    const uint8_t* result = dlg.Engine().GetResult();
    QCOMPARE(test::DisplayGrey(dlg), std::vector<uint8_t>(result, result + kWidth * kHeight));
}

// At the end of its range a slider keeps its value, but whether the picture is computed again
// differs. The block, bins, centre and width sliders do nothing there, while the shift and
// threshold sliders recompute even though the value stays.
void SlidersTest::lineSteps_data() {
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("slider");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("recomputes");
    const int mosaic = int(View::AttributeMosaic);
    const int approximation = int(View::Approximation);
    const int newVexel = int(View::NewVexel);
    const int centre = AttributeRow(2).centreSlider;
    const int width = AttributeRow(2).widthSlider;
    QTest::newRow("block width 2, right")
        << mosaic << int(kBlockWidthSlider) << 2 << int(Qt::Key_Right) << 3 << true;
    QTest::newRow("block width 16, right")
        << mosaic << int(kBlockWidthSlider) << 16 << int(Qt::Key_Right) << 16 << false;
    QTest::newRow("block width 1, left")
        << mosaic << int(kBlockWidthSlider) << 1 << int(Qt::Key_Left) << 1 << false;
    QTest::newRow("block height 2, down")
        << mosaic << int(kBlockHeightSlider) << 2 << int(Qt::Key_Down) << 3 << true;
    QTest::newRow("block height 1, up")
        << mosaic << int(kBlockHeightSlider) << 1 << int(Qt::Key_Up) << 1 << false;
    QTest::newRow("block height 16, down")
        << mosaic << int(kBlockHeightSlider) << 16 << int(Qt::Key_Down) << 16 << false;
    QTest::newRow("shift x 0, right")
        << mosaic << int(kShiftXSlider) << 0 << int(Qt::Key_Right) << 1 << true;
    // With the block width at its starting value of 2, the largest shift is 1.
    QTest::newRow("shift x at its end, right")
        << mosaic << int(kShiftXSlider) << 1 << int(Qt::Key_Right) << 1 << true;
    QTest::newRow("shift y 0, up")
        << mosaic << int(kShiftYSlider) << 0 << int(Qt::Key_Up) << 0 << true;
    QTest::newRow("threshold 255, right")
        << approximation << int(kThresholdSlider) << 255 << int(Qt::Key_Right) << 255 << true;
    QTest::newRow("threshold 0, left")
        << approximation << int(kThresholdSlider) << 0 << int(Qt::Key_Left) << 0 << true;
    QTest::newRow("threshold 100, left")
        << approximation << int(kThresholdSlider) << 100 << int(Qt::Key_Left) << 99 << true;
    QTest::newRow("bins 32, right")
        << newVexel << int(kBinsSlider) << 32 << int(Qt::Key_Right) << 32 << false;
    QTest::newRow("bins 1, left") << newVexel << int(kBinsSlider) << 1 << int(Qt::Key_Left) << 1
                                  << false;
    QTest::newRow("bins 4, right")
        << newVexel << int(kBinsSlider) << 4 << int(Qt::Key_Right) << 5 << true;
    QTest::newRow("width 128, right")
        << newVexel << width << 128 << int(Qt::Key_Right) << 128 << false;
    QTest::newRow("width 0, left") << newVexel << width << 0 << int(Qt::Key_Left) << 0 << false;
    // The last step before each end is tried as well, so a limit that stops one short of 128 or 0
    // is noticed.
    QTest::newRow("width 127, right: to the end")
        << newVexel << width << 127 << int(Qt::Key_Right) << 128 << true;
    QTest::newRow("width 1, left: to 0")
        << newVexel << width << 1 << int(Qt::Key_Left) << 0 << true;
    QTest::newRow("centre 0, left") << newVexel << centre << 0 << int(Qt::Key_Left) << 0 << false;
    QTest::newRow("centre 255, right")
        << newVexel << centre << 255 << int(Qt::Key_Right) << 255 << false;
    QTest::newRow("centre 1, left: to 0")
        << newVexel << centre << 1 << int(Qt::Key_Left) << 0 << true;
    QTest::newRow("centre 254, right: to 255")
        << newVexel << centre << 254 << int(Qt::Key_Right) << 255 << true;
}

void SlidersTest::lineSteps() {
    QFETCH(int, view);
    QFETCH(int, slider);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    QFETCH(bool, recomputes);
    // The braces are needed: with round ones this line would declare a function taking a View, not
    // a window.
    SliderWindow s{View(view)};
    CImbricaDlg& dlg = s.dlg();
    QSlider* control = dlg.Slider(slider);
    // A disabled slider ignores keys, which would look like a correct stop in the rows where
    // nothing changes.
    QVERIFY(control->isEnabled());
    Drag(control, start);
    // Makes sure the start was reached and not cut off by the slider's range, or the expected step
    // would mean nothing.
    QCOMPARE(s.Member(slider), start);
    QSignalSpy shown(&dlg, &CImbricaDlg::ImageShown);
    QTest::keyClick(control, Qt::Key(key));
    QCOMPARE(s.Member(slider), expected);
    QCOMPARE(control->value(), expected);
    QCOMPARE(shown.count(), recomputes ? 1 : 0);
    QVERIFY(s.w.services.messages.empty());
    // The edit beside the slider shows the member.
    const int edit = slider == kThresholdSlider ? kThresholdEdit : slider + 1;
    // This takes row slider ids to start at row 1's centre slider and the remaining ids to lie
    // below it. Row 2 is the only row in the table, so its ids are enough.
    if (slider >= AttributeRow(1).centreSlider) {
        const AttributeRowIds& row = AttributeRow(2);
        QCOMPARE(dlg.Edit(slider == row.centreSlider ? row.centreEdit : row.widthEdit)->text(),
                 QString::number(expected));
    } else {
        QCOMPARE(dlg.Edit(edit)->text(), QString::number(expected));
    }
    // RowTwoImage depends on the centre and width alone, so the bins rows have no expected picture
    // here.
    if (View(view) == View::NewVexel && slider != kBinsSlider) {
        const AttributeRowIds& row = AttributeRow(2);
        QCOMPARE(test::DisplayGrey(dlg),
                 s.RowTwoImage(s.Member(row.centreSlider), s.Member(row.widthSlider)));
    }
}

void SlidersTest::verticalSlidersHaveTheirMinimumAtTheTop() {
    for (int id : {kBlockHeightSlider, kShiftYSlider}) {
        SliderWindow s(View::AttributeMosaic);
        QSlider* slider = s.dlg().Slider(id);
        if (id == kShiftYSlider) {
            // A block height of 16 allows shifts up to 15; without it the positions 8 and 14 used
            // below could not be reached.
            Drag(s.dlg().Slider(kBlockHeightSlider), 16);
        }
        Drag(slider, slider->minimum());
        const QPoint atMinimum = ThumbCentre(slider);
        Drag(slider, slider->maximum());
        const QPoint atMaximum = ThumbCentre(slider);
        // Widget coordinates grow downwards, so the smaller y is the higher one.
        QVERIFY2(atMinimum.y() < atMaximum.y(), "the minimum is at the top");
        // The up arrow moves towards the minimum, the down arrow away from it.
        Drag(slider, 8);
        // From 8, one step up gives 7, and the two steps down that follow give 9.
        QTest::keyClick(slider, Qt::Key_Up);
        QCOMPARE(s.Member(id), 7);
        QTest::keyClick(slider, Qt::Key_Down);
        QTest::keyClick(slider, Qt::Key_Down);
        QCOMPARE(s.Member(id), 9);
        // A click on the groove above the thumb moves it up, towards the minimum.
        Drag(slider, 14);
        // The point is taken from the thumb's present place, 12 pixels above its centre. Position
        // 14 is near the bottom, which leaves groove above it to click on.
        QTest::mouseClick(slider, Qt::LeftButton, {}, ThumbCentre(slider) - QPoint(0, 12));
        // How far a click moves the thumb is left open; only the direction is checked, and then
        // that the member followed.
        QVERIFY(s.Member(id) < 14);
        QCOMPARE(s.Member(id), slider->value());
    }
}

// The starts are away from the end that the key moves towards, so each key has room to change the
// value. For the shift, End goes from 0 to 1, as the block width is still 2.
void SlidersTest::pageStepsHomeAndEndSetTheMember_data() {
    QTest::addColumn<int>("slider");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("changes");
    QTest::newRow("threshold, page up")
        << int(kThresholdSlider) << 128 << int(Qt::Key_PageUp) << true;
    QTest::newRow("threshold, page down")
        << int(kThresholdSlider) << 128 << int(Qt::Key_PageDown) << true;
    QTest::newRow("threshold, home") << int(kThresholdSlider) << 128 << int(Qt::Key_Home) << true;
    QTest::newRow("threshold, end") << int(kThresholdSlider) << 128 << int(Qt::Key_End) << true;
    QTest::newRow("block width, page down")
        << int(kBlockWidthSlider) << 14 << int(Qt::Key_PageDown) << true;
    QTest::newRow("block width, home") << int(kBlockWidthSlider) << 5 << int(Qt::Key_Home) << true;
    QTest::newRow("block height, end") << int(kBlockHeightSlider) << 5 << int(Qt::Key_End) << true;
    QTest::newRow("shift x, end") << int(kShiftXSlider) << 0 << int(Qt::Key_End) << true;
}

void SlidersTest::pageStepsHomeAndEndSetTheMember() {
    QFETCH(int, slider);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(bool, changes);
    // The threshold acts on the approximation, and the block and shift sliders change this view
    // too, so one view serves all rows.
    SliderWindow s(View::Approximation);
    QSlider* control = s.dlg().Slider(slider);
    Drag(control, start);
    const auto before = test::DisplayGrey(s.dlg());
    QSignalSpy shown(s.w.dlg.get(), &CImbricaDlg::ImageShown);
    QTest::keyClick(control, Qt::Key(key));
    // The thumb and the member agree either way.
    QCOMPARE(control->value(), s.Member(slider));
    // The table does not say where a page step or an end lands, only that the value moves; the
    // check above ties the thumb to the member.
    QCOMPARE(s.Member(slider) != start, changes);
    QCOMPARE(shown.count(), changes ? 1 : 0);
    if (!changes) {
        QCOMPARE(test::DisplayGrey(s.dlg()), before);
    }
}

// The test starts from centre 100 and width 20. A refused text has to bring these back, so they
// are the kept values in the refused rows. An empty text is refused like a number out of range,
// while 0 is a valid width.
void SlidersTest::rowEditsAreCheckedWhenTheyLoseTheFocus_data() {
    QTest::addColumn<bool>("centre");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("kept");  // the member afterwards
    QTest::addColumn<QString>("message");
    QTest::newRow("centre 300: out of range")
        << true << "300" << 100 << "Please enter an integer between 0 and 255.";
    QTest::newRow("centre 90") << true << "90" << 90 << "";
    QTest::newRow("centre empty") << true << "" << 100
                                  << "Please enter an integer between 0 and 255.";
    QTest::newRow("width 129: out of range")
        << false << "129" << 20 << "Please enter an integer between 0 and 128.";
    QTest::newRow("width 0") << false << "0" << 0 << "";
}

void SlidersTest::rowEditsAreCheckedWhenTheyLoseTheFocus() {
    QFETCH(bool, centre);
    QFETCH(QString, typed);
    QFETCH(int, kept);
    QFETCH(QString, message);
    SliderWindow s(View::NewVexel);
    CImbricaDlg& dlg = s.dlg();
    dlg.activateWindow();
    // Without an active window the edit would not get the keyboard focus, and so could not lose it
    // either.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    const AttributeRowIds& row = AttributeRow(2);
    Drag(dlg.Slider(row.centreSlider), 100);
    Drag(dlg.Slider(row.widthSlider), 20);
    QLineEdit* edit = dlg.Edit(centre ? row.centreEdit : row.widthEdit);
    QSlider* slider = dlg.Slider(centre ? row.centreSlider : row.widthSlider);
    MoveFocus(edit);
    QVERIFY(edit->hasFocus());
    QSignalSpy shown(&dlg, &CImbricaDlg::ImageShown);
    Type(edit, typed);
    QCOMPARE(shown.count(), 0);  // typing alone recomputes nothing
    // The focus goes to the other edit of the same row, which is enabled and holds a valid value,
    // so any message comes from the edit under test.
    QLineEdit* next = dlg.Edit(centre ? row.widthEdit : row.centreEdit);
    MoveFocus(next);

    if (message.isEmpty()) {
        QVERIFY(s.w.services.messages.empty());
        QVERIFY(next->hasFocus());
    } else {
        QCOMPARE(s.w.services.Texts(), std::vector<std::string>{message.toStdString()});
        // The check puts the focus back on the edit that failed it.
        QVERIFY(edit->hasFocus());
    }
    // The slider's object name is two characters followed by its id, so cutting them off gives the
    // id that Member looks up.
    QCOMPARE(s.Member(slider->objectName().mid(2).toInt()), kept);
    QCOMPARE(edit->text(), QString::number(kept));
    QCOMPARE(slider->value(), kept);
    // Exactly one picture is shown, for a refused text as well: the kept value is then computed
    // again. The threshold edit differs, as a refusal there shows none.
    QCOMPARE(shown.count(), 1);
    QCOMPARE(test::DisplayGrey(dlg), s.RowTwoImage(dlg.RowCentre(2), dlg.RowWidth(2)));
}

// The threshold starts at 128, which is therefore what remains after a refused 300.
void SlidersTest::thresholdIsCheckedWhenCommitted_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter");  // else the focus leaves for "Lower", which is clicked
    QTest::addColumn<int>("kept");      // the threshold in use afterwards
    QTest::newRow("300, Enter") << "300" << true << 128;
    QTest::newRow("300, then Lower") << "300" << false << 128;
    QTest::newRow("50, Enter") << "50" << true << 50;
    QTest::newRow("50, then Lower") << "50" << false << 50;
}

void SlidersTest::thresholdIsCheckedWhenCommitted() {
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    QFETCH(int, kept);
    SliderWindow s(View::Approximation);
    CImbricaDlg& dlg = s.dlg();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QLineEdit* edit = dlg.Edit(kThresholdEdit);
    MoveFocus(edit);
    QSignalSpy shown(&dlg, &CImbricaDlg::ImageShown);
    Type(edit, typed);
    // Every keystroke is only text: no message, and neither the slider (not even to the
    // partial "30") nor the threshold nor the picture follows it.
    QVERIFY(s.w.services.messages.empty());
    QCOMPARE(dlg.Slider(kThresholdSlider)->value(), 128);
    QCOMPARE(int(dlg.Threshold()), 128);
    QCOMPARE(shown.count(), 0);

    if (byEnter) {
        // Enter commits while the focus stays in the edit; the other branch commits by losing it.
        QTest::keyClick(edit, Qt::Key_Return);
    } else {
        // The mouse press takes the focus from the edit first, so the typed text is checked before
        // the click selects "Lower".
        QTest::mouseClick(dlg.Button(kLowerRadio), Qt::LeftButton);
    }
    // The table has no column for this: 300 with 128 kept was refused, 50 with 50 kept was taken.
    // The pictures expected below are then 0 for "300, Enter", 1 for "300, then Lower", 1 for "50,
    // Enter" and 2 for "50, then Lower".
    const bool refused = kept != typed.toInt();
    if (refused) {
        QCOMPARE(s.w.services.Texts(),
                 std::vector<std::string>{"Please enter an integer between 0 and 255."});
    } else {
        QVERIFY(s.w.services.messages.empty());
    }
    // The edit shows the value in use, which the slider and the picture follow.
    QCOMPARE(int(dlg.Threshold()), kept);
    QCOMPARE(edit->text(), QString::number(kept));
    QCOMPARE(dlg.Slider(kThresholdSlider)->value(), kept);
    QCOMPARE(dlg.IsButtonChecked(kLowerRadio), !byEnter);
    // A value taken shows the approximation at it; "Lower" shows its own picture.
    QCOMPARE(shown.count(), (refused ? 0 : 1) + (byEnter ? 0 : 1));
    // What is on screen was computed with the threshold in use.
    const auto onScreen = test::DisplayGrey(dlg);
    // Computing again from the present threshold must change nothing; a picture made with an older
    // value would differ now.
    dlg.RecomputeApproximation();
    QCOMPARE(test::DisplayGrey(dlg), onScreen);
}

void SlidersTest::disabledThresholdIsNeverChecked() {
    SliderWindow s(View::Approximation);
    CImbricaDlg& dlg = s.dlg();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // "300" typed, then "New vexel" clicked: refused as the focus leaves, and the greyed edit
    // shows the threshold in use.
    MoveFocus(dlg.Edit(kThresholdEdit));
    Type(dlg.Edit(kThresholdEdit), "300");
    // A real mouse click is needed here, so that the focus leaves the edit on the way to the
    // button.
    QTest::mouseClick(dlg.Button(kNewVexel), Qt::LeftButton);
    // One message and no more: the view change that follows the refusal must not check the text
    // again.
    QCOMPARE(s.w.services.messages.size(), size_t(1));
    QCOMPARE(dlg.Edit(kThresholdEdit)->text(), QStringLiteral("128"));
    QVERIFY(dlg.IsButtonChecked(kNewVexel));
    QVERIFY(!dlg.Edit(kThresholdEdit)->isEnabled());
    s.w.services.messages.clear();

    // Whatever a disabled edit holds, a valid row value is taken without a word about it.
    dlg.Edit(kThresholdEdit)->setText("300");
    // Ticking row 2 makes its centre edit usable in the new vexel view.
    test::Click(dlg.Button(AttributeRow(2).checkBox));
    QLineEdit* centre = dlg.Edit(AttributeRow(2).centreEdit);
    MoveFocus(centre);
    Type(centre, "100");
    QTest::keyClick(centre, Qt::Key_Return);
    QVERIFY(s.w.services.messages.empty());
    QCOMPARE(dlg.RowCentre(2), 100);
    QCOMPARE(centre->text(), QStringLiteral("100"));
    // The "300" put into the greyed edit never became the threshold.
    QCOMPARE(int(dlg.Threshold()), 128);
}

void SlidersTest::escapeTakesBackTheTypedText_data() {
    QTest::addColumn<bool>("threshold");  // else row 2's centre edit
    QTest::newRow("threshold") << true;
    QTest::newRow("row centre") << false;
}

// Escape brings back the last committed text and leaves the focus in the edit; the window must not
// take the key as a wish to close.
void SlidersTest::escapeTakesBackTheTypedText() {
    QFETCH(bool, threshold);
    SliderWindow s(threshold ? View::Approximation : View::NewVexel);
    CImbricaDlg& dlg = s.dlg();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QLineEdit* edit = dlg.Edit(threshold ? kThresholdEdit : AttributeRow(2).centreEdit);
    // Read before typing, as this is the text that Escape has to restore and the value the member
    // must still have at the end.
    const QString committed = edit->text();
    const auto before = test::DisplayGrey(dlg);
    MoveFocus(edit);
    Type(edit, "77");
    QSignalSpy shown(&dlg, &CImbricaDlg::ImageShown);
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(edit->text(), committed);
    QVERIFY(edit->hasFocus());
    QVERIFY(dlg.isVisible());
    // Leaving the edit now commits the value it had: nothing changes.
    MoveFocus(dlg.Control(kLoadImage));
    QVERIFY(s.w.services.messages.empty());
    QCOMPARE(edit->text(), committed);
    if (threshold) {
        QCOMPARE(int(dlg.Threshold()), committed.toInt());
        QCOMPARE(dlg.Slider(kThresholdSlider)->value(), committed.toInt());
    } else {
        QCOMPARE(dlg.RowCentre(2), committed.toInt());
    }
    // Compared with the picture taken before typing, so a 77 that got through at any point and
    // stayed would show up here.
    QCOMPARE(test::DisplayGrey(dlg), before);
}

// Supplies main with a QApplication, which widgets need, and runs the private slots as tests, each
// paired with its _data slot. The moc include after it is required because the Q_OBJECT class is
// defined in a source file.
QTEST_MAIN(SlidersTest)
#include "SlidersTest.moc"
