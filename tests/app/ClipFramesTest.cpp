// SPDX-License-Identifier: GPL-3.0-or-later
// A clip's frames in the window: the frame bar, its keys and Go to Frame, the status field, a
// step keeping the view, its parameters, the zoom and the scroll, playback skipping frames on a
// slow clock, the saves of the frame shown, a recent entry reopening at frame 0, and a still
// without the bar. Every frame shown is checked against imbrica-cli's --frame.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <fstream>

#include "AppTestSupport.h"
#include "app/ControlIds.h"
#include "app/DialogTemplate.h"
#include "app/FrameBar.h"
#include "app/HistogramController.h"
#include "app/HistogramPlot.h"
#include "app/HistogramWindow.h"
#include "app/ImageView.h"
#include "app/ZoomModel.h"
#include "support/RunCli.h"
#include "vexel/MeasureSweep.h"

using namespace imbrica;

namespace {

// A 12-frame 32 x 24 clip of FFmpeg's moving test pattern at 10 frames a second, a key frame
// every 5 and B-frames; an MPEG program stream of the same does not state its count.
std::string MakeClip(const test::TempDir& dir, const std::string& name) {
    // Both recipes give 12 frames: 0.48 s at 25 a second and 1.2 s at 10 a second. MPEG-1 has no
    // code for 10 frames a second, hence the different rate.
    const bool mpg = name.ends_with(".mpg");
    const std::string path = dir.File(name);
    const test::CliResult made = test::RunProgram(
        "ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                   mpg ? "testsrc=size=32x24:rate=25:duration=0.48"
                       : "testsrc=size=32x24:rate=10:duration=1.2",
                   "-c:v", mpg ? "mpeg1video" : "mpeg4", "-g", "5", "-bf", "2", path});
    // An empty path reports that the program could not be run or failed; callers must test for it
    // before loading.
    return made.exitCode == 0 ? path : std::string();
}

// An all-intra MPEG-1 clip of 4 frames, frame 2 without its second slice.
std::string MakeDamagedClip(const test::TempDir& dir) {
    // Encodes four frames (0.16 s at 25 a second), then cuts bytes out of the third. Without
    // prediction between frames the damage stays in that one picture, so frames 0, 1 and 3 still
    // decode whole.
    const std::string whole = dir.File("whole.m1v");
    if (test::RunProgram("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                    "testsrc=size=64x48:rate=25:duration=0.16", "-c:v",
                                    "mpeg1video", "-g", "1", "-bf", "0", whole})
            .exitCode != 0) {
        return {};
    }
    const std::string data = test::ReadFile(whole);
    // The length is given because the prefix begins with zero bytes, which would otherwise end the
    // string at once.
    const std::string start("\0\0\1", 3);
    // Adding 1 to npos wraps to 0, so the first search below starts at the beginning of the data.
    size_t picture = std::string::npos;
    for (int k = 0; k < 3; ++k) {
        // A zero byte after the prefix marks a picture header. The third hit is frame 2, counting
        // from 0.
        picture = data.find(start + '\0', picture + 1);
    }
    const size_t second = data.find(start + '\2', picture);
    const size_t third = data.find(start + '\3', picture);
    const std::string clip = dir.File("frame_2_missing_a_slice.m1v");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(clip, std::ios::binary) << data.substr(0, second) << data.substr(third);
    return clip;
}

// The display as a PPM would hold it (red, green, blue), and a PPM's pixels.
std::vector<uint8_t> ShownRgb(const CImbricaDlg& dlg) {
    // The display holds blue first, so the outer two bytes of each pixel are swapped and green
    // stays in place.
    std::vector<uint8_t> bgr = test::DisplayPixels(dlg);
    for (size_t i = 0; i + 2 < bgr.size(); i += 3) {
        std::swap(bgr[i], bgr[i + 2]);
    }
    return bgr;
}
std::vector<uint8_t> PpmPixels(const std::string& path) {
    const std::string bytes = test::ReadFile(path);
    // "P6\n32 24\n255\n" and the rows.
    size_t at = 0;
    // In the header shown above, the newlines sit at offsets 2, 8 and 12, which leaves the pixels
    // starting at byte 13.
    for (int line = 0; line < 3 && at != std::string::npos; ++line) {
        at = bytes.find('\n', at) + 1;
    }
    return std::vector<uint8_t>(bytes.begin() + std::ptrdiff_t(at), bytes.end());
}

// What imbrica-cli renders of frame n with those view options.
std::vector<uint8_t> CliFrame(const test::TempDir& dir, const std::string& clip, int n,
                              std::vector<std::string> view, const char* extension) {
    // The name carries the frame and the extension but not the view, so a later call for the same
    // frame overwrites the file. The pixels are read back before returning.
    const std::string out = dir.File("cli-" + std::to_string(n) + extension);
    std::vector<std::string> args{"render", clip, out, "--frame", std::to_string(n)};
    args.insert(args.end(), view.begin(), view.end());
    const test::CliResult result = test::RunCli(args);
    if (result.exitCode != 0) {
        qWarning("%s", result.err.c_str());
        // An empty result cannot equal the pixels of a shown frame, so the caller's comparison
        // fails and the warning above tells why.
        return {};
    }
    if (std::string(extension) == ".pgm") {
        // The grey reader returns ints; they are narrowed to bytes to compare with DisplayGrey.
        const std::vector<int> grey = test::ReadPgm(out, 32, 24);
        return std::vector<uint8_t>(grey.begin(), grey.end());
    }
    return PpmPixels(out);
}

// The main window over the real decoders, the fake user services and a test clock.
struct ClipWindow {
    // No detector factory is set, unlike in WindowFixture, so clips go through the application's
    // own decoding.
    explicit ClipWindow(QSettings* settings = nullptr) {
        ImbricaServices s;
        s.user = &services;
        s.settings = settings;
        dlg = std::make_unique<test::TestDlg>(s);
        dlg->OpenWindow();
        // The clock reads now at each call, so a test moves time by assigning to it. The lambda
        // keeps this, so a ClipWindow must stay where it was built.
        dlg->SetPlaybackClock([this] { return now; });
    }
    void Load(const std::string& path) {
        // The answer must be queued before the click, which opens the chooser and takes it.
        services.chooserAnswers.push_back(path);
        test::Click(dlg->Button(kLoadImage));
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Shortcuts work in the active window only, and a dialog or progress window may have taken
        // the activation since the last key.
        test::Reactivate(*dlg);
        QTest::keyClick(dlg.get(), Qt::Key(key), modifiers);
    }
    // Declared before dlg, so it is destroyed after the window that was given its address.
    test::FakeUserServices services;
    std::unique_ptr<test::TestDlg> dlg;
    double now = 0;
};

}  // namespace

// The clip is encoded once and shared by the tests as a read-only input. Each test opens a window
// of its own, so frame, zoom and playback state do not carry over. Expected pictures come from
// running the command-line tool on the same file, which makes a difference between the two
// programs show up as a failure.
class ClipFramesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void stillShowsNoFrameBar();
    void stepsByKeysMenusAndBar();
    void stepKeepsTheViewAndItsParameters_data();
    void stepKeepsTheViewAndItsParameters();
    void allShiftsStepCountsTheCurvesInTheUnionsPass_data();
    void allShiftsStepCountsTheCurvesInTheUnionsPass();
    void playbackSkipsTheFramesItHasNoTimeFor();
    void unstatedCountIsFoundAtTheEnd_data();
    void unstatedCountIsFoundAtTheEnd();
    void savesAndReloadsTheFrameShown();
    void recentFileReopensAClipAtFrameZero();
    void aDamagedFrameIsShownOnlyWhenTaken();

private:
    // The temporary folder holds the clips, the tool's output and the saved files of all tests, so
    // file names are shared between them.
    test::TempDir m_dir;
    std::string m_clip;
};

void ClipFramesTest::initTestCase() {
    m_clip = MakeClip(m_dir, "clip.avi");
    if (m_clip.empty()) {
        // Skipping in initTestCase skips the whole class, so the tests below can rely on m_clip
        // being a real path.
        QSKIP("ffmpeg (Debian's ffmpeg package) is needed to make the test clips");
    }
}

void ClipFramesTest::stillShowsNoFrameBar() {
    ClipWindow w;
    w.Load(std::string(IMBRICA_TEST_DATA) + "/png_5x3.png");
    QVERIFY(w.dlg->FrameSource()->HasFrame());
    QVERIFY(!w.dlg->IsClip());
    QVERIFY(w.dlg->FrameBar()->isHidden());
    for (QAction* action :
         {w.dlg->Actions().nextFrame, w.dlg->Actions().goToFrame, w.dlg->Actions().playPause}) {
        QVERIFY(!action->isEnabled());
    }
    // A still after a clip drops the bar.
    w.Load(m_clip);
    QVERIFY(w.dlg->FrameBar()->isVisible());
    w.Load(std::string(IMBRICA_TEST_DATA) + "/png_5x3.png");
    QVERIFY(w.dlg->FrameBar()->isHidden());
}

// Goes through the ways of moving in a clip in one long session, so each part starts from the
// frame the previous one left.
void ClipFramesTest::stepsByKeysMenusAndBar() {
    ClipWindow w;
    w.Load(m_clip);
    CFrameBar* bar = w.dlg->FrameBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(w.dlg->FrameCount(), int64_t{12});
    QCOMPARE(bar->SpinBox()->text(), QStringLiteral("frame 0 of 12"));
    QVERIFY(!w.dlg->Actions().previousFrame->isEnabled());
    QVERIFY(w.dlg->windowTitle().startsWith(QStringLiteral("clip.avi, frame 0")));

    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        int frame;
    };
    // Period steps forward and comma back, with Ctrl going to the end or the start. The expected
    // frames are cumulative: 0, 1, 2, 1, 11, 0.
    for (const Step step :
         {Step{Qt::Key_Period, Qt::NoModifier, 1}, Step{Qt::Key_Period, Qt::NoModifier, 2},
          Step{Qt::Key_Comma, Qt::NoModifier, 1}, Step{Qt::Key_Period, Qt::ControlModifier, 11},
          Step{Qt::Key_Comma, Qt::ControlModifier, 0}}) {
        w.Key(step.key, step.modifiers);
        QCOMPARE(w.dlg->FrameIndex(), int64_t{step.frame});
        // The pixels are checked as well as the index, since a window could count correctly and
        // still show the wrong picture.
        QCOMPARE(ShownRgb(*w.dlg), CliFrame(m_dir, m_clip, step.frame, {}, ".ppm"));
        QCOMPARE(bar->Slider()->value(), step.frame);
        QCOMPARE(bar->SpinBox()->value(), step.frame);
        QVERIFY(w.dlg->windowTitle().contains(QStringLiteral("frame %1").arg(step.frame)));
        // At 10 frames a second the time is the index divided by 10, so frame 11 reads 1.1
        // seconds.
        QCOMPARE(w.dlg->findChild<QLabel*>("frameField")->text(),
                 QStringLiteral("frame %1 \u00b7 %2")
                     .arg(step.frame)
                     .arg(CFrameBar::TimeText(step.frame / 10.0)));
    }
    // Ctrl+G asks for the frame and goes there; a cancelled question stays where it was.
    w.services.numberAnswers = {7, std::nullopt};
    w.Key(Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(w.dlg->FrameIndex(), int64_t{7});
    QCOMPARE(ShownRgb(*w.dlg), CliFrame(m_dir, m_clip, 7, {}, ".ppm"));
    w.Key(Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(w.dlg->FrameIndex(), int64_t{7});
    QCOMPARE(w.services.numberQuestions.size(), size_t{2});
    QCOMPARE(w.services.numberQuestions[1].value, int64_t{7});
    QCOMPARE(w.services.numberQuestions[1].highest, int64_t{11});
    QCOMPARE(w.services.numberQuestions[1].label, std::string("Frame (0 to 11):"));
    // A click on the picture gives it the focus: Space there plays and pauses (and presses no
    // button); a slider's keys stay its own.
    const size_t chosen = w.services.chooserModes.size();
    test::Reactivate(*w.dlg);
    QTest::mouseClick(w.dlg->ImageView(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QCOMPARE(QApplication::focusWidget(), w.dlg->ImageArea());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(w.dlg->IsPlaying());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!w.dlg->IsPlaying());
    // Had Space pressed the focused Load Image button instead, another chooser would have been
    // recorded.
    QCOMPARE(w.services.chooserModes.size(), chosen);
    // The arrow key widens the block from 2 to 3, and the clip must not step along with it.
    QTest::keyClick(w.dlg->Slider(kBlockWidthSlider), Qt::Key_Right);
    QCOMPARE(w.dlg->BlockWidth(), 3);
    QCOMPARE(w.dlg->FrameIndex(), int64_t{7});
    // At the last frame there is no next one; the bar's slider and spin box go anywhere.
    w.Key(Qt::Key_Period, Qt::ControlModifier);
    QVERIFY(!w.dlg->Actions().nextFrame->isEnabled());
    // The key is sent although the action is disabled, to show that the frame neither passes the
    // end nor wraps to 0.
    w.Key(Qt::Key_Period);
    QCOMPARE(w.dlg->FrameIndex(), int64_t{11});
    // Setting the value in code emits the same change signal as a drag, so it drives the window
    // without mouse geometry.
    bar->Slider()->setValue(6);
    QCOMPARE(w.dlg->FrameIndex(), int64_t{6});
    QCOMPARE(bar->TimeLabel()->text(), QStringLiteral("0:00.600"));
    bar->SpinBox()->setValue(3);
    QCOMPARE(w.dlg->FrameIndex(), int64_t{3});
    QCOMPARE(ShownRgb(*w.dlg), CliFrame(m_dir, m_clip, 3, {}, ".ppm"));
    QVERIFY(w.services.messages.empty());
}

void ClipFramesTest::stepKeepsTheViewAndItsParameters_data() {
    QTest::addColumn<QString>("view");
    QTest::newRow("RGB mosaic") << "rgb-mosaic";
    QTest::newRow("intensity") << "attribute";
    QTest::newRow("upper, all shifts") << "all-shifts";
    QTest::newRow("lower") << "lower";
    QTest::newRow("new vexel") << "new-vexel";
}

// Sets up a view by clicks while collecting the matching tool options in cli, then steps twice and
// compares. Whatever is added on one side must be added on the other, or the pictures differ for
// reasons that have nothing to do with stepping.
void ClipFramesTest::stepKeepsTheViewAndItsParameters() {
    QFETCH(QString, view);
    ClipWindow w;
    w.Load(m_clip);
    // The grid 3 x 4 shifted down by 1, threshold 90: none of them the start values.
    for (const auto& [slider, steps] :
         {std::pair{kBlockHeightSlider, 1}, std::pair{kBlockWidthSlider, 2},
          std::pair{kShiftYSlider, 1}}) {
        // The block height goes from 2 to 3 in one step and the width from 2 to 4 in two. The
        // values are checked below, so a changed default or step size fails there first.
        for (int k = 0; k < steps; ++k) {
            w.dlg->Slider(slider)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        }
    }
    QCOMPARE(w.dlg->BlockHeight(), 3);
    QCOMPARE(w.dlg->BlockWidth(), 4);
    QCOMPARE(w.dlg->ShiftY(), 1);
    std::vector<std::string> cli{"--block-height", "3", "--block-width", "4", "--shift-y", "1"};
    // The RGB mosaic is the one colour view here; the rest are compared as one grey byte per
    // pixel.
    const char* extension = ".pgm";
    if (view == "rgb-mosaic") {
        test::Click(w.dlg->Button(kVexel));
        cli.insert(cli.end(), {"--view", "mosaic"});
        extension = ".ppm";
    } else {
        // The table comes first, then the intensity attribute, which is source 3 for the tool and
        // the basis of the remaining views.
        test::Click(w.dlg->Button(kCreateTable));
        test::Click(w.dlg->Button(kIntensity));
        cli.insert(cli.end(), {"--source", "3"});
        if (view == "attribute") {
            cli.insert(cli.end(), {"--view", "attribute"});
        } else if (view == "new-vexel") {
            test::Click(w.dlg->Button(kNewVexel));
            test::Click(w.dlg->Button(AttributeRow(3).checkBox));  // intensity, 127 +- 32
            // Assigned rather than appended: this view is described by its attribute row alone, so
            // the grid and source options collected so far are dropped. The row's centre 127 and
            // spread 32 reach from 95 to 159.
            cli = {"--view", "new-vexel", "--row", "3:127:32"};
        } else {
            test::Click(w.dlg->Button(kVexel));
            test::Click(w.dlg->Button(view == "lower" ? kLowerRadio : kUpperRadio));
            QLineEdit* edit = w.dlg->Edit(kThresholdEdit);
            test::Reactivate(*w.dlg);
            edit->setFocus();
            // Selecting the old text makes the typed digits replace it rather than join it.
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("90"));
            // Return commits the typed text; the next check confirms that 90 arrived before any
            // picture is compared.
            QTest::keyClick(edit, Qt::Key_Return);
            QCOMPARE(int(w.dlg->Threshold()), 90);
            cli.insert(cli.end(),
                       {"--view", view == "lower" ? "lower" : "upper", "--threshold", "90"});
            if (view == "all-shifts") {
                test::Click(w.dlg->Button(kAllShifts));
                cli.push_back("--all-shifts");
            }
        }
    }
    // Zoomed in past the image area's room and scrolled into the picture.
    w.dlg->SetZoom(kMaxZoom);
    QScrollBar* across = w.dlg->ImageArea()->horizontalScrollBar();
    QScrollBar* down = w.dlg->ImageArea()->verticalScrollBar();
    // Without room to scroll, the position would stay at 0 whatever a step did, and the later
    // check would prove nothing.
    QVERIFY(down->maximum() > 0);
    across->setValue(across->maximum() / 2);
    down->setValue(down->maximum() / 3);
    // The position is read back from the bars, because integer division and the bars' own limits
    // decide where they stand.
    const QPoint scroll(across->value(), down->value());
    // Taken after the set-up is complete, so a control that changes from here on was changed by
    // stepping.
    const std::vector<test::ControlState> before = test::ControlStates(*w.dlg);
    const Zoom zoom = w.dlg->ZoomLevel();
    w.Key(Qt::Key_Period);
    w.Key(Qt::Key_Period);
    QCOMPARE(w.dlg->FrameIndex(), int64_t{2});
    QCOMPARE(test::ControlStates(*w.dlg), before);
    QVERIFY(w.dlg->ZoomLevel() == zoom);
    QCOMPARE(QPoint(across->value(), down->value()), scroll);
    const std::vector<uint8_t> shown =
        std::string(extension) == ".pgm" ? test::DisplayGrey(*w.dlg) : ShownRgb(*w.dlg);
    QCOMPARE(shown, CliFrame(m_dir, m_clip, 2, cli, extension));
    QVERIFY(w.services.messages.empty());
}

void ClipFramesTest::allShiftsStepCountsTheCurvesInTheUnionsPass_data() {
    QTest::addColumn<int>("radio");
    QTest::addColumn<QString>("view");
    QTest::newRow("upper") << int(kUpperRadio) << "upper";
    QTest::newRow("lower") << int(kLowerRadio) << "lower";
    QTest::newRow("border") << int(kBorderRadio) << "border";
}

// With all shifts and the curves open, a frame step makes the union of the new frame and its
// curves in one pass: one sweep counted, made by the engine with the union, and the picture and
// the curves those made from scratch for that frame.
void ClipFramesTest::allShiftsStepCountsTheCurvesInTheUnionsPass() {
    QFETCH(int, radio);
    QFETCH(QString, view);
    ClipWindow w;
    w.Load(m_clip);
    // Widens the block from 2 to 3, matching the tool's block width and the 2 x 3 grid of the
    // expected sweep below.
    w.dlg->Slider(kBlockWidthSlider)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    test::Click(w.dlg->Button(kCreateTable));
    test::Click(w.dlg->Button(kIntensity));
    test::Click(w.dlg->Button(kVexel));
    test::Click(w.dlg->Button(radio));
    test::Click(w.dlg->Button(kAllShifts));
    CHistogramController& histogram = w.dlg->HistogramView();
    histogram.ShowWindow();
    // The baseline is read after the window is shown, so sweeps made while opening it are not
    // charged to the frame steps.
    const int counted = histogram.SweepsCounted();
    for (int frame = 1; frame <= 2; ++frame) {
        w.Key(Qt::Key_Period);
        // Brings the curves up to date before the count is read. If the engine's sweep were not
        // reused, this would add a second one for the same frame.
        histogram.Refresh();
        QCOMPARE(w.dlg->FrameIndex(), int64_t{frame});
        QVERIFY(w.dlg->Engine().GetSweep());
        // One more sweep per step: counted + 1 at frame 1 and counted + 2 at frame 2. A separate
        // pass for the curves would overshoot.
        QCOMPARE(histogram.SweepsCounted(), counted + frame);
        QCOMPARE(test::DisplayGrey(*w.dlg), CliFrame(m_dir, m_clip, frame,
                                                     {"--source", "3", "--block-width", "3",
                                                      "--view", view.toStdString(), "--all-shifts"},
                                                     ".pgm"));
        // Computes the reference from the new frame's intensity data, independently of the
        // engine's sweep. Index 2 counts from 0 and is the attribute the tool calls source 3.
        MeasureSweep expected;
        QCOMPARE(
            SweepMeasures({w.dlg->Slots()[2].GetData(), 32, 24, {2, 3, 0, 0}, 0, true}, expected),
            MeasureStatus::Ok);
        const std::optional<PlotCurves>& shown = histogram.Window()->Plot(0)->Curves();
        QVERIFY(shown);
        const PlotCurves made = CHistogramController::CurvesOf(expected);
        // The curves are compared for exact equality, with no tolerance, so both routes must give
        // identical values.
        QVERIFY(shown->accuracy == made.accuracy && shown->roughness == made.roughness &&
                shown->boundaryShare == made.boundaryShare && shown->best == made.best);
    }
    QVERIFY(w.services.messages.empty());
}

// Ticks are called directly with a time set by hand, so what is due does not depend on how fast
// the machine decodes.
void ClipFramesTest::playbackSkipsTheFramesItHasNoTimeFor() {
    ClipWindow w;
    w.Load(m_clip);
    QTest::keyClick(w.dlg->FrameBar()->Slider(), Qt::Key_Space);
    QVERIFY(w.dlg->IsPlaying());
    // 10 frames a second: at 0.35 s frame 3 is due; 1 and 2 were never shown.
    w.now = 0.35;
    w.dlg->OnPlaybackTick();
    QCOMPARE(w.dlg->FrameIndex(), int64_t{3});
    QCOMPARE(ShownRgb(*w.dlg), CliFrame(m_dir, m_clip, 3, {}, ".ppm"));
    // 3.6 is still frame 3, so this tick must leave the picture alone.
    w.now = 0.36;
    w.dlg->OnPlaybackTick();
    QCOMPARE(w.dlg->FrameIndex(), int64_t{3});
    // Long after the end, playback stops at the last frame.
    w.now = 5;
    w.dlg->OnPlaybackTick();
    QCOMPARE(w.dlg->FrameIndex(), int64_t{11});
    QVERIFY(!w.dlg->IsPlaying());
    // Play from the last frame starts from the first; the button pauses.
    test::Click(w.dlg->FrameBar()->PlayButton());
    QVERIFY(w.dlg->IsPlaying());
    // Going back to the first frame happens on the click itself, before any tick.
    QCOMPARE(w.dlg->FrameIndex(), int64_t{0});
    test::Click(w.dlg->FrameBar()->PlayButton());
    QVERIFY(!w.dlg->IsPlaying());
}

void ClipFramesTest::unstatedCountIsFoundAtTheEnd_data() {
    QTest::addColumn<bool>("failedLoadAfter");
    QTest::newRow("as loaded") << false;
    // The clip shown is still the one walked, named and saved, not the file that failed.
    QTest::newRow("after a failed load of another file") << true;
}

// Follows a clip whose length is first an estimate. Going to the last frame has to find the real
// end, after which the count is exact and the bar drops its "about".
void ClipFramesTest::unstatedCountIsFoundAtTheEnd() {
    QFETCH(bool, failedLoadAfter);
    ClipWindow w;
    const std::string mpg = MakeClip(m_dir, "clip.mpg");
    QVERIFY(!mpg.empty());
    w.Load(mpg);
    if (failedLoadAfter) {
        // The file does not exist, so one message is expected. It is cleared so that the final
        // check covers what follows.
        w.Load(m_dir.File("missing.avi"));
        QCOMPARE(w.services.messages.size(), size_t{1});
        w.services.messages.clear();
    }
    QVERIFY(!w.dlg->FrameCountExact());
    QVERIFY(w.dlg->FrameBar()->SpinBox()->text().contains(QStringLiteral("of about")));
    // The end can't be looked up, so reaching it settles the count: 12 frames, the last being 11.
    w.dlg->Actions().lastFrame->trigger();
    QVERIFY(w.dlg->FrameCountExact());
    QCOMPARE(w.dlg->FrameCount(), int64_t{12});
    QCOMPARE(w.dlg->FrameIndex(), int64_t{11});
    QCOMPARE(w.dlg->FrameBar()->SpinBox()->text(), QStringLiteral("frame 11 of 12"));
    QVERIFY(w.dlg->windowTitle().startsWith(QStringLiteral("clip.mpg, frame 11")));
    w.services.chooserAnswers.push_back(m_dir.File("last.ppm"));
    w.dlg->Actions().saveViewAs->trigger();
    // The suggestion takes the clip's name without its extension and pads the frame to six digits,
    // so saved frames sort in order. It offers .png even though the answer queued here is a .ppm.
    QCOMPARE(w.services.chooserSuggestions.back(), std::string("clip-frame-000011.png"));
    test::Click(w.dlg->Button(kReloadImage));
    QVERIFY(w.dlg->findChild<QStatusBar*>("statusBar")
                ->currentMessage()
                .startsWith(QStringLiteral("Reloaded clip.mpg")));
    QVERIFY(w.services.messages.empty());
}

// Saves frame 4 as a picture and as a table, then checks that an enlargement survives a step but
// not a reload.
void ClipFramesTest::savesAndReloadsTheFrameShown() {
    ClipWindow w;
    w.Load(m_clip);
    w.dlg->FrameBar()->SpinBox()->setValue(4);
    const std::string saved = m_dir.File("saved.ppm");
    // The chosen name ends in .ppm rather than the suggested .png, so the saved pixels can be read
    // back and compared directly.
    w.services.chooserAnswers.push_back(saved);
    w.dlg->Actions().saveViewAs->trigger();
    QCOMPARE(w.services.chooserSuggestions.back(), std::string("clip-frame-000004.png"));
    QCOMPARE(PpmPixels(saved), CliFrame(m_dir, m_clip, 4, {}, ".ppm"));
    // The table of frame 4, as imbrica-cli table --frame 4 writes it.
    test::Click(w.dlg->Button(kCreateTable));
    test::Click(w.dlg->Button(kIntensity));
    test::Click(w.dlg->Button(kNewVexel));
    test::Click(w.dlg->Button(AttributeRow(3).checkBox));  // intensity, 127 +- 32
    const std::string table = m_dir.File("saved.tab");
    w.services.chooserAnswers.push_back(table);
    test::Click(w.dlg->Button(kSaveTable));
    QCOMPARE(w.services.chooserSuggestions.back(), std::string("clip-frame-000004.tab"));
    const std::string cliTable = m_dir.File("cli.tab");
    QCOMPARE(
        test::RunCli({"table", m_clip, cliTable, "--frame", "4", "--row", "3:127:32"}).exitCode, 0);
    // Compares the tables byte for byte, so number formatting and line ends must agree as well as
    // the values.
    QCOMPARE(test::ReadFile(table), test::ReadFile(cliTable));
    // Returns to the colour picture, since the enlargement is compared with a plain render that
    // has no view option.
    test::Click(w.dlg->Button(kRgbImage));
    // "x 2", a step (the enlargement kept), then Reload: frame 5 at its own size again.
    test::Click(w.dlg->Button(kDouble));
    w.Key(Qt::Key_Period);
    QCOMPARE(w.dlg->FrameIndex(), int64_t{5});
    // Twice the clip's width of 32. The frame stepped to is enlarged too, although the doubling
    // was asked for at frame 4.
    QCOMPARE(w.dlg->FrameSource()->Width(), 64);
    const std::string doubled = m_dir.File("doubled.ppm");
    QCOMPARE(test::RunCli({"render", m_clip, doubled, "--frame", "5", "--double"}).exitCode, 0);
    QCOMPARE(ShownRgb(*w.dlg), PpmPixels(doubled));
    // Reloading drops the enlargement but keeps the position, so the width is 32 again while the
    // index stays 5.
    test::Click(w.dlg->Button(kReloadImage));
    QCOMPARE(w.dlg->FrameIndex(), int64_t{5});
    QCOMPARE(w.dlg->FrameSource()->Width(), 32);
    QCOMPARE(ShownRgb(*w.dlg), CliFrame(m_dir, m_clip, 5, {}, ".ppm"));
    QVERIFY(w.services.messages.empty());
}

void ClipFramesTest::recentFileReopensAClipAtFrameZero() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("imbrica.conf")), QSettings::IniFormat);
    // The window needs settings here, as the list of recent files is kept in them.
    ClipWindow w(&settings);
    w.Load(m_clip);
    w.Load(std::string(IMBRICA_TEST_DATA) + "/png_5x3.png");
    // Loading the clip again must move it to the front instead of leaving it behind the still.
    w.Load(m_clip);
    // Leaves the clip at its last frame first; otherwise reopening at 0 could not be told from
    // staying put.
    w.Key(Qt::Key_Period, Qt::ControlModifier);
    QCOMPARE(w.dlg->FrameIndex(), int64_t{11});
    // The entries: the clip first, then the still.
    w.dlg->Actions().openRecent->actions().at(0)->trigger();
    QVERIFY(w.dlg->IsClip());
    QCOMPARE(w.dlg->FrameIndex(), int64_t{0});
    QCOMPARE(w.dlg->FrameBar()->SpinBox()->text(), QStringLiteral("frame 0 of 12"));
    QCOMPARE(ShownRgb(*w.dlg), CliFrame(m_dir, m_clip, 0, {}, ".ppm"));
    QVERIFY(w.services.messages.empty());
}

// Meets the same damaged frame twice, first in playback with a refusal and then by a key with
// consent.
void ClipFramesTest::aDamagedFrameIsShownOnlyWhenTaken() {
    const std::string clip = MakeDamagedClip(m_dir);
    QVERIFY(!clip.empty());
    ClipWindow w;
    w.Load(clip);
    w.Key(Qt::Key_Period);
    const std::vector<uint8_t> frame1 = ShownRgb(*w.dlg);
    // Playing into the damaged frame stops there and asks; "Cancel" keeps frame 1.
    w.services.loadAnyway = false;
    // Playback starts from frame 1 with the clock at 0. At 0.05 s, 1.25 frames have passed, which
    // makes frame 2 due.
    w.dlg->OnPlayPause();
    w.now = 0.05;  // 25 frames a second: frame 2 is due
    w.dlg->OnPlaybackTick();
    QCOMPARE(w.services.loadAnywayQuestions.size(), size_t{1});
    QVERIFY(w.services.loadAnywayQuestions[0].find("is damaged") != std::string::npos);
    QVERIFY(!w.dlg->IsPlaying());
    QCOMPARE(w.dlg->FrameIndex(), int64_t{1});
    // The index and the pixels are both checked, since the decoder has already worked on frame 2
    // by the time the question is asked.
    QCOMPARE(ShownRgb(*w.dlg), frame1);
    // "Load anyway" shows what the decoder made of it.
    w.services.loadAnyway = true;
    w.Key(Qt::Key_Period);
    QCOMPARE(w.dlg->FrameIndex(), int64_t{2});
    // The refusal was not remembered: asking for the frame again puts the question again, making
    // two in all.
    QCOMPARE(w.services.loadAnywayQuestions.size(), size_t{2});
    // The tool needs its own consent option to render this frame, the counterpart of answering
    // "Load anyway" in the window.
    const test::CliResult taken = test::RunCli(
        {"render", clip, m_dir.File("damaged.ppm"), "--frame", "2", "--accept-damaged"});
    QCOMPARE(taken.exitCode, 0);
    QCOMPARE(ShownRgb(*w.dlg), PpmPixels(m_dir.File("damaged.ppm")));
}

QTEST_MAIN(ClipFramesTest)
#include "ClipFramesTest.moc"
