// SPDX-License-Identifier: GPL-3.0-or-later
// The measure curves of the histogram window: they follow the plane, the grid and "All shifts"
// but not the threshold, "Go to Best Threshold" sets the slider, and "Save Curve As..." writes
// the measures of every threshold as imbrica-cli sweep prints them.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <vector>

#include "AppTestSupport.h"
#include "app/ControlIds.h"
#include "app/HistogramController.h"
#include "app/HistogramPlot.h"
#include "app/HistogramWindow.h"
#include "vexel/MeasureSweep.h"
#include "vexel/ShiftUnion.h"
#include "vexel/SweepText.h"

using namespace imbrica;

namespace {

constexpr int kWidth = 23;
constexpr int kHeight = 17;

struct CurveFixture {
    test::WindowFixture w;
    CurveFixture() {
        w.SetFrame(test::NoiseFrame(kWidth, kHeight, 31), kWidth, kHeight);
        w.Load();
        test::Click(dlg().Button(kCreateTable));
        test::Click(dlg().Button(kIntensity));  // slot 3
        test::Click(dlg().Button(kVexel));
        test::Click(dlg().Button(kLowerRadio));
    }
    CImbricaDlg& dlg() { return *w.dlg; }
    CHistogramController& view() { return dlg().HistogramView(); }
    CHistogramWindow& Open() {
        view().ShowWindow();
        return *view().Window();
    }
    // The sweep of slot 3 counted afresh for the window's grid.
    MeasureSweep Expected(bool allShifts) {
        MeasureSweep sweep;
        const ApproximationMeasureRequest request{
            dlg().Slots()[2].GetData(),
            kWidth,
            kHeight,
            {dlg().BlockHeight(), dlg().BlockWidth(), dlg().ShiftY(), dlg().ShiftX()},
            0,
            allShifts};
        if (SweepMeasures(request, sweep) != MeasureStatus::Ok) {
            qFatal("no sweep");
        }
        return sweep;
    }
    QAction* Action(const char* name) { return dlg().findChild<QAction*>(name); }
};

bool SameCurves(const PlotCurves& a, const PlotCurves& b) {
    return a.accuracy == b.accuracy && a.roughness == b.roughness &&
           a.boundaryShare == b.boundaryShare && a.best == b.best;
}

std::string Slurp(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

class MeasureCurvesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void curvesFollowTheGridNotTheThreshold();
    void goToBestThresholdSetsTheSlider();
    void saveCurveWritesTheSweep();
    void onlyApproximationViewsHaveCurves();
    void allShiftsUnionCountsTheSweep();

private:
    QTemporaryDir m_settings;
};

void MeasureCurvesTest::initTestCase() {
    QVERIFY(m_settings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
}

void MeasureCurvesTest::curvesFollowTheGridNotTheThreshold() {
    CurveFixture f;
    CHistogramPlot& plot = *f.Open().Plot(0);
    QVERIFY(plot.Curves());
    QVERIFY(SameCurves(*plot.Curves(), CHistogramController::CurvesOf(f.Expected(false))));
    // The measures field, taken from the curves while they are shown, is the measurement.
    const MeasureSweep shown = f.Expected(false);
    ApproximationMeasures measured;
    QCOMPARE(MeasureApproximation({f.dlg().Slots()[2].GetData(), kWidth, kHeight, 2, 2, 0, 0,
                                   f.dlg().Threshold(), false},
                                  measured),
             MeasureStatus::Ok);
    QCOMPARE(f.view().MeasuresField()->text(), CHistogramController::ApproximationText(measured));
    const int counted = f.view().SweepsCounted();

    // Threshold steps move the mark only: no sweep is counted again.
    QSlider* threshold = f.dlg().Slider(kThresholdSlider);
    for (int step = 0; step < 3; ++step) {
        threshold->triggerAction(QAbstractSlider::SliderPageStepSub);
        f.view().Refresh();
        QCOMPARE(plot.Threshold(), std::optional<int>(f.dlg().Threshold()));
        QCOMPARE(f.view().MeasuresField()->text(),
                 CHistogramController::ApproximationText(shown[size_t(f.dlg().Threshold())]));
    }
    QCOMPARE(f.view().SweepsCounted(), counted);
    QVERIFY(SameCurves(*plot.Curves(), CHistogramController::CurvesOf(shown)));

    // A block size, a shift and "All shifts" each make the curves of their grid.
    f.dlg().Slider(kBlockHeightSlider)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    f.view().Refresh();
    QCOMPARE(f.dlg().BlockHeight(), 3);
    QVERIFY(SameCurves(*plot.Curves(), CHistogramController::CurvesOf(f.Expected(false))));
    f.dlg().Slider(kShiftXSlider)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    f.view().Refresh();
    QCOMPARE(f.dlg().ShiftX(), 1);
    QVERIFY(SameCurves(*plot.Curves(), CHistogramController::CurvesOf(f.Expected(false))));
    QCOMPARE(f.view().SweepsCounted(), counted + 2);
    test::Click(f.dlg().Button(kAllShifts));
    f.view().Refresh();
    QVERIFY(SameCurves(*plot.Curves(), CHistogramController::CurvesOf(f.Expected(true))));
    QVERIFY(!SameCurves(*plot.Curves(), CHistogramController::CurvesOf(f.Expected(false))));
}

void MeasureCurvesTest::goToBestThresholdSetsTheSlider() {
    CurveFixture f;
    CHistogramWindow& window = f.Open();
    const int best = BestAccuracyThreshold(f.Expected(false));
    QVERIFY(best >= 0);
    QCOMPARE(window.Plot(0)->Curves()->best, best);
    QVERIFY(window.GoToBestButton()->isVisible());
    QVERIFY(window.GoToBestButton()->isEnabled());
    f.dlg().Slider(kThresholdSlider)->setSliderPosition(best == 0 ? 255 : 0);
    test::Click(window.GoToBestButton());
    QCOMPARE(int(f.dlg().Threshold()), best);
    QCOMPARE(f.dlg().Slider(kThresholdSlider)->value(), best);

    // The View menu's entry does the same, with the window closed too.
    window.hide();
    f.dlg().Slider(kThresholdSlider)->setSliderPosition(best == 0 ? 255 : 0);
    QAction* entry = f.Action("goToBestThresholdAction");
    QVERIFY(entry);
    auto* viewMenu = f.dlg().findChild<QMenuBar*>("menuBar")->findChild<QMenu*>("menuView");
    QVERIFY(viewMenu && viewMenu->actions().contains(entry));
    f.view().Refresh();
    QVERIFY(entry->isEnabled());
    entry->trigger();
    QCOMPARE(int(f.dlg().Threshold()), best);
}

void MeasureCurvesTest::saveCurveWritesTheSweep() {
    CurveFixture f;
    CHistogramWindow& window = f.Open();
    QTemporaryDir folder;
    const QString path = folder.filePath("curve.csv");
    f.w.services.chooserAnswers.push_back(path.toStdString());
    test::Click(window.SaveCurveButton());
    QCOMPARE(f.w.services.chooserModes.back(), FileChooserMode::SaveCurve);
    QCOMPARE(Slurp(path), SweepCsv(f.Expected(false)));

    // The File menu's entry; a cancelled chooser writes nothing, a failed write says why.
    QAction* entry = f.Action("saveCurveAction");
    QVERIFY(entry);
    QFile::remove(path);
    entry->trigger();  // no answer: cancelled
    QVERIFY(!QFile::exists(path));
    const std::string missing = folder.filePath("no/such/folder/curve.csv").toStdString();
    f.w.services.chooserAnswers.push_back(missing);
    entry->trigger();
    QVERIFY(!f.w.services.Texts().empty());
    QCOMPARE(f.w.services.Texts().back(),
             "Cannot write " + missing + ": No such file or directory");
}

void MeasureCurvesTest::onlyApproximationViewsHaveCurves() {
    CurveFixture f;
    CHistogramWindow& window = f.Open();
    QAction* best = f.Action("goToBestThresholdAction");
    QAction* save = f.Action("saveCurveAction");
    test::Click(f.dlg().Button(kVexel));  // again: the mosaic, no approximation
    f.view().Refresh();
    QVERIFY(!window.Plot(0)->Curves());
    QVERIFY(!window.GoToBestButton()->isVisible());
    QVERIFY(!best->isEnabled());
    QVERIFY(!save->isEnabled());
    test::Click(f.dlg().Button(kUpperRadio));
    f.view().Refresh();
    QVERIFY(window.Plot(0)->Curves());
    QVERIFY(best->isEnabled());
    QVERIFY(save->isEnabled());
}

// With all shifts, the lower and upper unions are made in the pass that counts the measures of
// every threshold: the union and result shown are those of UniteShifts, and the measures field,
// with the window closed, takes its row from them, counted once per grid.
void MeasureCurvesTest::allShiftsUnionCountsTheSweep() {
    CurveFixture f;
    CImbricaDlg& dlg = f.dlg();
    const uint8_t* plane = dlg.Slots()[2].GetData();
    auto measuredText = [&] {
        ApproximationMeasures m;
        if (MeasureApproximation({plane,
                                  kWidth,
                                  kHeight,
                                  {dlg.BlockHeight(), dlg.BlockWidth(), 0, 0},
                                  dlg.Threshold(),
                                  true},
                                 m) != MeasureStatus::Ok) {
            qFatal("no measures");
        }
        return CHistogramController::ApproximationText(m);
    };
    auto sameUnionAsUniteShifts = [&](Approximation kind) {
        const size_t bytes = size_t(kWidth) * kHeight;
        // The result keeps its bytes where no block lies: start from the engine's own.
        std::vector<uint8_t> result(dlg.Engine().GetResult(), dlg.Engine().GetResult() + bytes);
        std::vector<uint8_t> shiftUnion(bytes);
        if (!UniteShifts(plane, result.data(), shiftUnion.data(), kWidth, kHeight,
                         dlg.BlockHeight(), dlg.BlockWidth(), dlg.Threshold(), kind)) {
            qFatal("no union");
        }
        return std::equal(shiftUnion.begin(), shiftUnion.end(), dlg.Engine().GetShiftUnion()) &&
               std::equal(result.begin(), result.end(), dlg.Engine().GetResult());
    };
    const int counted = f.view().SweepsCounted();
    test::Click(dlg.Button(kAllShifts));
    f.view().Refresh();
    QCOMPARE(f.view().SweepsCounted(), counted + 1);
    QVERIFY(dlg.Engine().GetSweep());
    QVERIFY(sameUnionAsUniteShifts(Approximation::Lower));
    QCOMPARE(f.view().MeasuresField()->text(), measuredText());

    // A block size makes them again; thresholds and the other kind reuse them.
    dlg.Slider(kBlockHeightSlider)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    f.view().Refresh();
    QCOMPARE(dlg.BlockHeight(), 3);
    QCOMPARE(f.view().SweepsCounted(), counted + 2);
    QVERIFY(sameUnionAsUniteShifts(Approximation::Lower));
    QCOMPARE(f.view().MeasuresField()->text(), measuredText());
    dlg.Slider(kThresholdSlider)->triggerAction(QAbstractSlider::SliderPageStepSub);
    f.view().Refresh();
    QVERIFY(sameUnionAsUniteShifts(Approximation::Lower));
    QCOMPARE(f.view().MeasuresField()->text(), measuredText());
    test::Click(dlg.Button(kUpperRadio));
    f.view().Refresh();
    QVERIFY(sameUnionAsUniteShifts(Approximation::Upper));
    QCOMPARE(f.view().MeasuresField()->text(), measuredText());
    QCOMPARE(f.view().SweepsCounted(), counted + 2);

    // The window shows the same curves without counting them again.
    CHistogramPlot& plot = *f.Open().Plot(0);
    QVERIFY(plot.Curves());
    QVERIFY(SameCurves(*plot.Curves(), CHistogramController::CurvesOf(f.Expected(true))));
    QCOMPARE(f.view().SweepsCounted(), counted + 2);

    // Border's union reuses them too, and a block size makes them with it.
    test::Click(dlg.Button(kBorderRadio));
    f.view().Refresh();
    QVERIFY(!dlg.Engine().GetSweep());
    QVERIFY(sameUnionAsUniteShifts(Approximation::Border));
    QCOMPARE(f.view().MeasuresField()->text(), measuredText());
    dlg.Slider(kBlockWidthSlider)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    f.view().Refresh();
    QCOMPARE(f.view().SweepsCounted(), counted + 3);
    QVERIFY(dlg.Engine().GetSweep());
    QVERIFY(sameUnionAsUniteShifts(Approximation::Border));
    QCOMPARE(f.view().MeasuresField()->text(), measuredText());
    QVERIFY(SameCurves(*plot.Curves(), CHistogramController::CurvesOf(f.Expected(true))));

    // With the curves closed the border's union is made alone; the field measures its one row.
    f.view().Window()->hide();
    dlg.Slider(kBlockWidthSlider)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    f.view().Refresh();
    QVERIFY(!dlg.Engine().GetSweep());
    QVERIFY(sameUnionAsUniteShifts(Approximation::Border));
    QCOMPARE(f.view().MeasuresField()->text(), measuredText());
}

QTEST_MAIN(MeasureCurvesTest)
#include "MeasureCurvesTest.moc"
