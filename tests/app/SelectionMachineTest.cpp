// SPDX-License-Identifier: GPL-3.0-or-later
// The selection state machine without widgets: mouse sequences and the states, rectangles,
// cursors, repaints and crops they lead to. Worked by hand over an image area of 200 x 100
// pixels whose top-left corner is at (10, 30).
#include <QStringList>
#include <QTest>
#include <vector>

#include "app/SelectionMachine.h"

using namespace imbrica;

// Feeds scripted mouse events to a selection machine and compares its state, cursor, repaints and
// crop with values from tables. RunScript turns a line of text into calls on one machine and
// returns that machine with the repaints of the last step, so a row describes a whole gesture in
// one string. A hover move has to come before a press that is meant to grab a line or the inside,
// because the press acts on the state the last move left. The metatype declarations let the types
// travel through Qt Test's data columns.
Q_DECLARE_METATYPE(imbrica::FrameRect)
Q_DECLARE_METATYPE(imbrica::SelectionCursor)
Q_DECLARE_METATYPE(std::vector<imbrica::FrameRect>)

namespace {

// Right and bottom lie just outside: 10 + 200 = 210 and 30 + 100 = 130, so the last pixel inside
// is (209, 129).
const FrameRect kArea{10, 30, 210, 130};

// Runs a script of events separated by ';':
//   move X Y | down X Y | up | right | view rgb|mosaic|attribute
// "rgb": "RGB image" checked alone; "mosaic": "RGB image" and "Vexel" checked; "attribute":
// "RGB image" unchecked. The repaints returned are those of the last event.
struct Run {
    CSelectionMachine machine;
    std::vector<FrameRect> lastRepaints;
};

// The view flags start as the plain RGB view and hold until the next "view" step. Such a step
// calls no mouse handler, so the machine learns of the change only from the flag passed with the
// next move or press.
Run RunScript(const QString& script) {
    Run run;
    bool rgbChecked = true;
    bool vexelChecked = false;
    for (const QString& step : script.split(';', Qt::SkipEmptyParts)) {
        const QStringList words = step.split(' ', Qt::SkipEmptyParts);
        const QString& verb = words.at(0);
        const SelectionPoint p = words.size() >= 3
                                     ? SelectionPoint{words[1].toInt(), words[2].toInt()}
                                     : SelectionPoint{};
        run.machine.TakeRepaints();
        if (verb == "move") {
            // A move needs "RGB image" without "Vexel", while a press needs only "RGB image". That
            // difference is why a press in the mosaic view starts a rectangle that later moves do
            // not extend.
            run.machine.MouseMove(p, kArea, rgbChecked && !vexelChecked);
        } else if (verb == "down") {
            run.machine.LButtonDown(p, kArea, rgbChecked);
        } else if (verb == "up") {
            run.machine.LButtonUp();
        } else if (verb == "right") {
            run.machine.RButtonDown();
        } else if (verb == "view") {
            rgbChecked = words.at(1) != "attribute";
            vexelChecked = words.at(1) == "mosaic";
        } else {
            // Stops the run, so a misspelt verb cannot pass as a step that did nothing.
            qFatal("unknown step %s", qPrintable(step));
        }
        // Overwritten at each step, even with an empty list; the rows expecting no repaint rely on
        // this to shed what earlier steps reported.
        run.lastRepaints = run.machine.TakeRepaints();
    }
    return run;
}

// The first pair is corner 1 and the second corner 2, in no fixed order: after a flip, left may
// exceed right or top may exceed bottom.
FrameRect R(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return {left, top, right, bottom};
}

// Compares the edges as stored, without sorting them, so (40, 120, 100, 90) differs from (40, 90,
// 100, 120) though both cover the same pixels.
bool Same(const FrameRect& a, const FrameRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Includes the last drag point and the cross cursor flag, so that crop() notices a change in these
// as well.
bool Same(const SelectionState& a, const SelectionState& b) {
    return a.crossCursor == b.crossCursor && a.lastDrag == b.lastDrag &&
           a.selectState == b.selectState && a.shown == b.shown && a.selecting == b.selecting &&
           Same(a.rect, b.rect);
}

// A rectangle from (40, 50) to (100, 90), dragged out and released.
const QString kShown = "move 40 50; down 40 50; move 100 90; up";

}  // namespace

class SelectionMachineTest : public QObject {
    Q_OBJECT
private slots:
    void sequences_data();
    void sequences();
    void repaints_data();
    void repaints();
    void crop_data();
    void crop();
    void smallestCroppableRectangle_data();
    void smallestCroppableRectangle();
    void cursorOfEachState_data();
    void cursorOfEachState();
};

// States 1 and 3 are the pointer over the horizontal lines of corner 1 and corner 2, 5 and 7 over
// their vertical lines, and 9 inside. A press raises such a state by one, to the even number for a
// line in hand or a rectangle on the move, and the release steps back. State 0 is none of these.
void SelectionMachineTest::sequences_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("state");
    QTest::addColumn<FrameRect>("rect");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("selecting");
    QTest::addColumn<SelectionCursor>("cursor");
    using C = SelectionCursor;

    const QString dot = "move 50 60; down 50 60; up";
    QTest::newRow("press and release without moving: a shown rectangle of zero size")
        << dot << 0 << R(50, 60, 50, 60) << true << false << C::Cross;
    // All four lines meet in one point here, each within reach. The expected 1 shows that
    // horizontal lines come before vertical ones and corner 1 before corner 2.
    QTest::newRow("zero size: 2 pixels off takes the top line")
        << dot + "; move 52 62" << 1 << R(50, 60, 50, 60) << true << false << C::SizeNS;
    // The pointer is level with the horizontal line but 3 pixels past its end; the reach of 2
    // counts along the line as well as across it.
    QTest::newRow("zero size: 3 pixels off is nothing")
        << dot + "; move 53 60" << 0 << R(50, 60, 50, 60) << true << false << C::Cross;
    // The line is grabbed 1 pixel off, at 61, yet ends at 100 and not 99: a dragged line jumps to
    // the pointer instead of keeping its distance.
    QTest::newRow("zero size: dragged open downwards")
        << dot + "; move 50 61; down 50 61; move 50 100; up" << 1 << R(50, 100, 50, 60) << true
        << false << C::SizeNS;
    QTest::newRow("zero size: then its left line dragged open to the right")
        << dot +
               "; move 50 61; down 50 61; move 50 100; up; move 51 80; down 51 80; move 120 80;"
               " up"
        << 5 << R(120, 100, 50, 60) << true << false << C::SizeWE;

    QTest::newRow("dragging out: corner 2 follows the pointer")
        << "move 40 50; down 40 50; move 100 90" << 0 << R(40, 50, 100, 90) << false << true
        << C::Cross;
    // The move outside leaves corner 2 at its last point and the drag still running; only the
    // cursor changes.
    QTest::newRow("dragging out: not outside the area")
        << "move 40 50; down 40 50; move 100 90; move 250 90" << 0 << R(40, 50, 100, 90) << false
        << true << C::Normal;
    QTest::newRow("released: shown")
        << kShown << 0 << R(40, 50, 100, 90) << true << false << C::Cross;

    // The top edge, 120, ends up below the bottom edge, 90, and the two are not swapped. State 1
    // therefore still means the same line when the button is released.
    QTest::newRow("top line dragged past the bottom one flips the rectangle")
        << kShown + "; move 70 51; down 70 51; move 70 120; up" << 1 << R(40, 120, 100, 90) << true
        << false << C::SizeNS;
    QTest::newRow("after the flip the lower line is still corner 1's")
        << kShown + "; move 70 51; down 70 51; move 70 120; up; move 70 118" << 1
        << R(40, 120, 100, 90) << true << false << C::SizeNS;
    QTest::newRow("after the flip the upper line is corner 2's")
        << kShown + "; move 70 51; down 70 51; move 70 120; up; move 70 88" << 3
        << R(40, 120, 100, 90) << true << false << C::SizeNS;
    QTest::newRow("right line dragged past the left one")
        << kShown + "; move 101 70; down 101 70; move 20 70; up" << 7 << R(40, 50, 20, 90) << true
        << false << C::SizeWE;

    // The point is 1 pixel from both the top and the left line, so the order of the tests decides.
    QTest::newRow("near corner 1 the horizontal line wins")
        << kShown + "; move 41 51" << 1 << R(40, 50, 100, 90) << true << false << C::SizeNS;
    QTest::newRow("near corner 2 the horizontal line wins")
        << kShown + "; move 99 89" << 3 << R(40, 50, 100, 90) << true << false << C::SizeNS;
    QTest::newRow("2 pixels outside the left line")
        << kShown + "; move 38 70" << 5 << R(40, 50, 100, 90) << true << false << C::SizeWE;
    QTest::newRow("3 pixels outside the left line is nothing")
        << kShown + "; move 37 70" << 0 << R(40, 50, 100, 90) << true << false << C::Cross;
    QTest::newRow("2 pixels outside the right line")
        << kShown + "; move 102 70" << 7 << R(40, 50, 100, 90) << true << false << C::SizeWE;
    QTest::newRow("leaving a line by 3 pixels") << kShown + "; move 70 51; move 70 47" << 0
                                                << R(40, 50, 100, 90) << true << false << C::Cross;
    QTest::newRow("inside, away from the lines")
        << kShown + "; move 70 70" << 9 << R(40, 50, 100, 90) << true << false << C::SizeAll;
    // The press alone does not pull the line to the pointer: the bottom stays at 90 although the
    // pointer is at 89.
    QTest::newRow("a press on a line grabs it") << kShown + "; move 70 89; down 70 89" << 4
                                                << R(40, 50, 100, 90) << true << false << C::SizeNS;

    // Moving the whole rectangle works by differences, unlike dragging a line: from (70, 70) to
    // (80, 75) adds 10 and 5 to both corners.
    const QString moving = kShown + "; move 70 70; down 70 70";
    QTest::newRow("the whole rectangle moves")
        << moving + "; move 80 75" << 10 << R(50, 55, 110, 95) << true << false << C::Unchanged;
    // 40 down would put the bottom at 90 + 40 = 130, the area's excluded edge. The step is refused
    // whole, not shortened to fit.
    QTest::newRow("a move taking corner 2 onto the area's bottom edge does not happen")
        << moving + "; move 70 110" << 10 << R(40, 50, 100, 90) << true << false << C::Unchanged;
    // 31 to the left would put the left edge at 40 - 31 = 9, one short of the area's 10.
    QTest::newRow("a move taking corner 1 out to the left does not happen")
        << moving + "; move 39 70" << 10 << R(40, 50, 100, 90) << true << false << C::Unchanged;
    QTest::newRow("the last row of the area is in reach")
        << moving + "; move 70 110; move 70 109" << 10 << R(40, 89, 100, 129) << true << false
        << C::Unchanged;
    // The step to 116 is refused and must not become the new reference. From the applied y of 75,
    // 109 is 34 down, giving 55 + 34 = 89 and 95 + 34 = 129.
    QTest::newRow("after a refused move it is measured from the last applied point")
        << moving + "; move 80 75; move 80 116; move 80 109" << 10 << R(50, 89, 110, 129) << true
        << false << C::Unchanged;
    QTest::newRow("released after moving: hover inside again")
        << moving + "; move 80 75; up" << 9 << R(50, 55, 110, 95) << true << false << C::SizeAll;

    QTest::newRow("mosaic view: a press starts a rectangle")
        << "view mosaic; move 50 60; down 50 60" << 0 << R(50, 60, 50, 60) << false << true
        << C::Normal;
    QTest::newRow("mosaic view: moves do not extend it")
        << "view mosaic; move 50 60; down 50 60; move 90 90" << 0 << R(50, 60, 50, 60) << false
        << true << C::Normal;
    // The rectangle keeps zero size, since the move to (90, 90) was ignored, but the release shows
    // it all the same.
    QTest::newRow("mosaic view: the release shows it")
        << "view mosaic; move 50 60; down 50 60; move 90 90; up" << 0 << R(50, 60, 50, 60) << true
        << false << C::Normal;
    QTest::newRow("mosaic view: a move over the area drops it")
        << "view mosaic; move 50 60; down 50 60; up; move 70 70" << 0 << R(50, 60, 50, 60) << false
        << false << C::Normal;
    // Dropping clears the shown flag and the state but leaves the old coordinates in place, so
    // code reading the rectangle must look at the flag first.
    QTest::newRow("mosaic view: a move drops a shown rectangle and the hover state with it")
        << kShown + "; move 70 70; view mosaic; move 71 71" << 0 << R(40, 50, 100, 90) << false
        << false << C::Normal;
    // The move in the mosaic view must reset the state to 0; otherwise the release would step the
    // grabbed line back to its hover state, 1.
    QTest::newRow("mosaic view: a dropped rectangle's grabbed line is let go")
        << kShown + "; move 70 51; down 70 51; view mosaic; move 70 60; up" << 0
        << R(40, 50, 100, 90) << false << false << C::Normal;
    // (70, 70) lies within the leftover coordinates and would give state 9 if hovering did not
    // depend on the shown flag.
    QTest::newRow("back in the RGB view the dropped rectangle has no hover states")
        << kShown + "; move 70 70; view mosaic; move 71 71; view rgb; move 70 70" << 0
        << R(40, 50, 100, 90) << false << false << C::Cross;
    // The cursor is still the normal one because no move has come since the view changed back, and
    // the press leaves the cross cursor flag alone.
    QTest::newRow("back in the RGB view a press starts a new rectangle")
        << kShown + "; move 70 70; view mosaic; move 71 71; view rgb; down 70 70" << 0
        << R(70, 70, 70, 70) << false << true << C::Normal;
    QTest::newRow("attribute view: a press starts nothing")
        << "view attribute; move 50 60; down 50 60; up" << 0 << R(0, 0, 0, 0) << false << false
        << C::Normal;

    // State 9 survives the move to x = 5, which is left of the area's edge at 10.
    QTest::newRow("moves outside the area keep the state")
        << kShown + "; move 70 70; move 5 70" << 9 << R(40, 50, 100, 90) << true << false
        << C::SizeAll;
    QTest::newRow("a press outside the area starts nothing")
        << kShown + "; move 150 110; down 220 110" << 0 << R(40, 50, 100, 90) << true << false
        << C::Cross;
    QTest::newRow("a press away from a shown rectangle starts a new one")
        << kShown + "; move 150 110; down 150 110" << 0 << R(150, 110, 150, 110) << false << true
        << C::Cross;
    QTest::newRow("right button discards a shown rectangle")
        << kShown + "; move 70 70; right" << 0 << R(40, 50, 100, 90) << false << false << C::Cross;
    // The button is released after the discard; with selecting already cleared, that release must
    // not show the rectangle.
    QTest::newRow("right button discards a rectangle being dragged out")
        << "move 40 50; down 40 50; move 60 60; right; up" << 0 << R(40, 50, 60, 60) << false
        << false << C::Cross;
    QTest::newRow("right button while moving it")
        << kShown + "; move 70 70; down 70 70; right; move 150 110" << 0 << R(40, 50, 100, 90)
        << false << false << C::Cross;
}

// Only the state after the last step is compared, so a row that cares about a point midway has to
// end its script there.
void SelectionMachineTest::sequences() {
    QFETCH(QString, script);
    QFETCH(int, state);
    QFETCH(FrameRect, rect);
    QFETCH(bool, shown);
    QFETCH(bool, selecting);
    QFETCH(SelectionCursor, cursor);
    const Run run = RunScript(script);
    const SelectionState& s = run.machine.State();
    QCOMPARE(s.selectState, state);
    // Prints the four edges, which the failed comparison alone would not tell.
    QVERIFY2(Same(s.rect, rect), qPrintable(QString("rect %1 %2 %3 %4")
                                                .arg(s.rect.left)
                                                .arg(s.rect.top)
                                                .arg(s.rect.right)
                                                .arg(s.rect.bottom)));
    QCOMPARE(s.shown != 0, shown);
    QCOMPARE(s.selecting != 0, selecting);
    QCOMPARE(run.machine.Cursor(), cursor);
}

// The expected rectangle is the smallest one holding both the old and the new extent, with its
// edges in ascending order even when the selection is flipped.
void SelectionMachineTest::repaints_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<std::vector<FrameRect>>("repaints");
    QTest::newRow("the first press repaints nothing")
        << "move 40 50; down 40 50" << std::vector<FrameRect>{};
    QTest::newRow("dragging out: the new extent")
        << "move 40 50; down 40 50; move 60 70" << std::vector{R(40, 50, 60, 70)};
    QTest::newRow("dragging out back inwards: the old extent")
        << "move 40 50; down 40 50; move 60 70; move 50 60" << std::vector{R(40, 50, 60, 70)};
    // Corner 2 crosses corner 1, so the extent goes from (40, 50, 60, 70) to (30, 40, 40, 50); the
    // union runs from (30, 40) to (60, 70).
    QTest::newRow("dragging out past corner 1: old and new")
        << "move 40 50; down 40 50; move 60 70; move 30 40" << std::vector{R(30, 40, 60, 70)};
    QTest::newRow("a line dragged outwards")
        << kShown + "; move 70 51; down 70 51; move 70 40" << std::vector{R(40, 40, 100, 90)};
    // The old extent covers rows 50 to 90 and the flipped one 90 to 120, hence one rectangle from
    // 50 to 120.
    QTest::newRow("a line dragged past the other")
        << kShown + "; move 70 51; down 70 51; move 70 120" << std::vector{R(40, 50, 100, 120)};
    QTest::newRow("a move of the whole rectangle")
        << kShown + "; move 70 70; down 70 70; move 80 75" << std::vector{R(40, 50, 110, 95)};
    QTest::newRow("a refused move repaints nothing")
        << kShown + "; move 70 70; down 70 70; move 70 110" << std::vector<FrameRect>{};
    // The new rectangle has zero size and adds nothing of its own; only the old one needs erasing.
    QTest::newRow("a press away from it erases the shown rectangle")
        << kShown + "; move 150 110; down 150 110" << std::vector{R(40, 50, 100, 90)};
    QTest::newRow("right button erases it")
        << kShown + "; right" << std::vector{R(40, 50, 100, 90)};
    QTest::newRow("right button without a rectangle repaints nothing")
        << "right" << std::vector<FrameRect>{};
}

void SelectionMachineTest::repaints() {
    QFETCH(QString, script);
    QFETCH(std::vector<FrameRect>, repaints);
    const Run run = RunScript(script);
    // Comes before the loop because a failed comparison leaves the function, which keeps the
    // indexing below within both lists.
    QCOMPARE(run.lastRepaints.size(), repaints.size());
    for (size_t i = 0; i < repaints.size(); ++i) {
        QVERIFY(Same(run.lastRepaints[i], repaints[i]));
    }
}

void SelectionMachineTest::crop_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<FrameRect>("picture");
    QTest::addColumn<bool>("crops");
    QTest::addColumn<FrameRect>("frameRect");
    // Corners (10, 20) and (110, 70) relative to the image origin (10, 30).
    const QString worked = "move 20 50; down 20 50; move 120 100; up; move 70 75";
    QTest::newRow("corners (10, 20) and (110, 70): columns 10 to 109, rows 20 to 69")
        << worked << kArea << true << R(10, 20, 110, 70);
    // Here corner 1 is (120, 100) and corner 2 is (20, 50), so the crop has to sort the edges
    // besides subtracting the origin.
    QTest::newRow("dragged out from the other corner: the normalised rectangle")
        << "move 120 100; down 120 100; move 20 50; up; move 70 75" << kArea << true
        << R(10, 20, 110, 70);
    // The press goes to state 10 and the release back to 9, so the double-click still finds the
    // pointer inside.
    QTest::newRow("the double-click's own press and release pass states 10 and 9")
        << worked + "; down 70 75; up" << kArea << true << R(10, 20, 110, 70);
    QTest::newRow("on a vertical line: no crop")
        << "move 20 50; down 20 50; move 120 100; up; move 21 75" << kArea << false << FrameRect{};
    QTest::newRow("away from the rectangle: no crop")
        << "move 20 50; down 20 50; move 120 100; up; move 150 120" << kArea << false
        << FrameRect{};
    QTest::newRow("no rectangle: no crop") << "move 70 75" << kArea << false << FrameRect{};
    QTest::newRow("discarded by the right button: no crop")
        << worked + "; right" << kArea << false << FrameRect{};
    QTest::newRow("dropped by the mosaic view: no crop")
        << worked + "; view mosaic; move 70 75" << kArea << false << FrameRect{};
    // The picture ends at (110, 80), but the rectangle reaches (120, 100). It is refused, not
    // clipped to the picture.
    QTest::newRow("left from a larger frame, reaching past this one: no crop")
        << worked << R(10, 30, 110, 80) << false << FrameRect{};
    // The rectangle's far corner (120, 100) fits within (130, 110), so a smaller picture alone
    // does not rule out a crop.
    QTest::newRow("left from a larger frame, inside this one: crops")
        << worked << R(10, 30, 130, 110) << true << R(10, 20, 110, 70);
}

void SelectionMachineTest::crop() {
    QFETCH(QString, script);
    QFETCH(FrameRect, picture);
    QFETCH(bool, crops);
    QFETCH(FrameRect, frameRect);
    Run run = RunScript(script);
    // A copy, since the machine itself goes on to take the double-click.
    const SelectionState before = run.machine.State();
    const std::optional<FrameRect> crop = run.machine.LButtonDblClk(picture);
    QCOMPARE(crop.has_value(), crops);
    // The double-click itself changes nothing; a crop is finished by CropDone.
    QVERIFY(Same(run.machine.State(), before));
    // CropDone is the caller's part after a successful crop; it takes the rectangle off the screen
    // and clears the state, so a second double-click has nothing to work on.
    if (crop) {
        QVERIFY(Same(*crop, frameRect));
        run.machine.CropDone();
        QCOMPARE(run.machine.State().selectState, 0);
        QVERIFY(!run.machine.State().shown);
        QVERIFY(!run.machine.State().selecting);
    }
}

// Each line claims itself and the 2 pixels inside it, which leaves offsets 3 to width - 3 across,
// or width - 5 points, and likewise down. 8 x 9 therefore has 3 * 4 = 12 inside points, and a side
// of 5 has none.
void SelectionMachineTest::smallestCroppableRectangle_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("insidePoints");
    QTest::newRow("5 x 5") << 5 << 5 << 0;
    QTest::newRow("6 x 5") << 6 << 5 << 0;
    QTest::newRow("5 x 6") << 5 << 6 << 0;
    QTest::newRow("6 x 6: one point, 3 pixels from every line") << 6 << 6 << 1;
    QTest::newRow("7 x 6") << 7 << 6 << 2;
    QTest::newRow("8 x 9") << 8 << 9 << 12;
}

void SelectionMachineTest::smallestCroppableRectangle() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, insidePoints);
    // Corner 1 is fixed at (60, 70); for 6 x 6 corner 2 is (66, 76), and the single inside point
    // is (63, 73).
    const Run shown = RunScript(
        QString("move 60 70; down 60 70; move %1 %2; up").arg(60 + width).arg(70 + height));
    int found = 0;
    for (int32_t y = kArea.top; y < kArea.bottom; ++y) {
        for (int32_t x = kArea.left; x < kArea.right; ++x) {
            // A fresh copy for each point keeps the hover state of one point from affecting the
            // next.
            CSelectionMachine machine = shown.machine;
            machine.MouseMove({x, y}, kArea, true);
            if (machine.State().selectState == 9) {
                ++found;
                // Reaching state 9 must be enough for a crop, even for the smallest rectangle that
                // has an inside.
                QVERIFY(machine.LButtonDblClk(kArea).has_value());
            }
        }
    }
    // Counting over the whole area also catches state 9 turning up outside the rectangle.
    QCOMPARE(found, insidePoints);
}

void SelectionMachineTest::cursorOfEachState_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("cross");
    QTest::addColumn<SelectionCursor>("cursor");
    using C = SelectionCursor;
    QTest::newRow("0, over the area") << 0 << true << true << C::Cross;
    QTest::newRow("0, elsewhere") << 0 << true << false << C::Normal;
    // Entry 0 belongs to state 1. A line has the same cursor hovered or grabbed, while 9 and 10
    // differ: a rectangle on the move leaves the cursor as it is.
    const C shownCursors[] = {C::SizeNS, C::SizeNS, C::SizeNS, C::SizeNS,  C::SizeWE,
                              C::SizeWE, C::SizeWE, C::SizeWE, C::SizeAll, C::Unchanged};
    for (int state = 1; state <= 10; ++state) {
        QTest::addRow("%d, shown", state) << state << true << false << shownCursors[state - 1];
    }
    // Without a shown rectangle the state number is ignored, and the cross flag alone decides
    // between the cross and the normal cursor.
    QTest::newRow("9, not shown, over the area") << 9 << false << true << C::Cross;
    QTest::newRow("2, not shown, elsewhere") << 2 << false << false << C::Normal;
}

void SelectionMachineTest::cursorOfEachState() {
    QFETCH(int, state);
    QFETCH(bool, shown);
    QFETCH(bool, cross);
    QFETCH(SelectionCursor, cursor);
    // The state is set by hand, which reaches pairs such as state 9 with nothing shown that no
    // script here ends in. Fields not set keep their defaults.
    SelectionState s;
    s.selectState = state;
    s.shown = shown;
    s.crossCursor = cross;
    QCOMPARE(CSelectionMachine(s).Cursor(), cursor);
}

// No application object is created; the machine is called directly and needs neither widgets nor
// an event loop.
QTEST_APPLESS_MAIN(SelectionMachineTest)
#include "SelectionMachineTest.moc"
