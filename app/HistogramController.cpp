// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HistogramController.h"

#include <QAction>
#include <QLabel>

#include "app/ControlIds.h"
#include "app/ControlTips.h"
#include "app/HistogramPlot.h"
#include "app/HistogramWindow.h"
#include "app/ImbricaDlg.h"
#include "app/StatusField.h"
#include "vexel/BinSnap.h"

namespace imbrica {

CHistogramController::CHistogramController(CImbricaDlg& dlg) : m_dlg(dlg) {
    m_pMeasuresField = new CStatusField;
    m_pMeasuresField->setObjectName("measuresField");
    m_refresh.setSingleShot(true);
    // With an interval of 0 the timer fires from the event loop, and starting it again while it
    // waits still leads to a single Refresh.
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, &CHistogramController::Refresh);
    // A slider step may show several pictures; the measures follow the last one.
    connect(&m_dlg, &CImbricaDlg::ImageShown, &m_refresh, qOverload<>(&QTimer::start));
}

// A field that was given a parent is deleted by that parent, as Qt does with children; without
// one, nobody else would free it.
CHistogramController::~CHistogramController() {
    if (!m_pMeasuresField->parent()) {
        delete m_pMeasuresField;
    }
}

void CHistogramController::ShowWindow() {
    // The signals are connected where the window is made, so showing it again does not connect
    // them twice.
    if (!m_pWindow) {
        m_pWindow = new CHistogramWindow(&m_dlg);
        // A drag moves the sliders; the window follows the picture they show, as it follows
        // any other move of them.
        connect(m_pWindow, &CHistogramWindow::ThresholdDragged, &m_dlg,
                &CImbricaDlg::SetThresholdFromHistogram);
        connect(m_pWindow, &CHistogramWindow::RangeDragged, this,
                [this](int index, int centre, int width) {
                    // A plot that stands for no row of the new vexel has 0 here, set by Refresh,
                    // and its drags change nothing.
                    const int row = m_plotRows[size_t(index)];
                    if (row != 0) {
                        m_dlg.SetRowRangeFromHistogram(row, centre, width);
                    }
                });
        connect(m_pWindow, &CHistogramWindow::GoToBestThreshold, &m_dlg,
                &CImbricaDlg::OnGoToBestThreshold);
        connect(m_pWindow, &CHistogramWindow::SaveCurve, &m_dlg, &CImbricaDlg::OnSaveCurveAs);
    }
    m_pWindow->show();
    m_pWindow->raise();
    // This must follow show(), because Refresh leaves the plots alone while the window is not
    // visible.
    Refresh();
}

// The keys must go with the histograms: they compare a plane by its address, so new pixels at the
// same address would pass for the old ones. Dropping the asked key also keeps a sweep requested
// for the old slots from being stored.
void CHistogramController::ForgetSlots() {
    for (std::optional<Histogram>& histogram : m_histograms) {
        histogram.reset();
    }
    m_sweepKey.reset();
    m_askedKey.reset();
}

// Two views with equal keys share one sweep. The threshold is left out because a sweep has a row
// for each threshold. With all shifts, views at shifts (3, 1) and (0, 2) both store 0, 0 and so
// compare equal. Slots count from 1, the dialog's container from 0.
std::optional<CHistogramController::SweepKey> CHistogramController::ShownSweepKey() const {
    const int slot = ShownSlot();
    if (!InApproximationView() || slot == 0) {
        return std::nullopt;
    }
    const CFrameSource& frame = *m_dlg.FrameSource();
    const bool allShifts = m_dlg.State().allShifts;
    // With all shifts the shifts do not count.
    return SweepKey{m_dlg.Slots()[size_t(slot - 1)].GetData(),
                    frame.Width(),
                    frame.Height(),
                    m_dlg.BlockHeight(),
                    m_dlg.BlockWidth(),
                    allShifts ? 0 : m_dlg.ShiftY(),
                    allShifts ? 0 : m_dlg.ShiftX(),
                    allShifts};
}

void CHistogramController::AskSweepWith(ApproximationRequest& request, const uint8_t* plane,
                                        int32_t width, int32_t height) {
    // Cleared before the early returns, so that a TakeSweep after a declined request finds no key
    // and stores nothing.
    m_askedKey.reset();
    const std::optional<SweepKey> key = ShownSweepKey();
    // The engine's pass is used only if it covers exactly what the view shows: same plane, size
    // and blocks, with all shifts. A sweep already held for this key is not asked for again.
    if (!key || !key->allShifts || m_sweepKey == key ||
        request.block.blockHeight != key->blockHeight ||
        request.block.blockWidth != key->blockWidth || plane != key->plane || width != key->width ||
        height != key->height) {
        return;
    }
    // The upper and lower unions are found from the keys the sweep counts, so their pass costs
    // about what the union alone does; the border's blocks are walked beside them, which the
    // measures field's one row, with the curves closed, is not worth.
    if (request.kind == Approximation::Border && !(m_pWindow && m_pWindow->isVisible())) {
        return;
    }
    request.sweep = true;
    // The request points into the cached histograms, so ForgetSlots must not run before the engine
    // has finished with it.
    request.planeValues = &SlotHistogram(ShownSlot());
    m_askedKey = key;
}

// The sweep is filed under the key noted when it was asked for, not under the view of this moment,
// which may have changed since. A null sweep leaves the one already held in place, and either way
// the request is closed.
void CHistogramController::TakeSweep(const MeasureSweep* made) {
    if (m_askedKey && made) {
        m_sweep = *made;
        m_sweepKey = m_askedKey;
        ++m_nSweeps;
    }
    m_askedKey.reset();
}

// Returns the held sweep if its key still fits the view, otherwise counts a new one into the same
// member. The pointer therefore refers to m_sweep, whose contents the next count or TakeSweep
// replaces. A failure is not remembered: the next call tries again.
const MeasureSweep* CHistogramController::ShownSweep() {
    const std::optional<SweepKey> shown = ShownSweepKey();
    if (!shown) {
        return nullptr;
    }
    if (m_sweepKey == shown) {
        return &m_sweep;
    }
    const SweepKey& key = *shown;
    const int slot = ShownSlot();
    // The key is dropped before m_sweep is written, so after a failure no key vouches for
    // half-made contents.
    m_sweepKey.reset();
    ++m_nSweeps;
    // The values are positional: the plane gives width before height, the grid height before
    // width. The 0 takes the threshold's place, since the sweep goes through all of them.
    const ApproximationMeasureRequest request{
        key.plane,  key.width,
        key.height, {key.blockHeight, key.blockWidth, key.shiftY, key.shiftX},
        0,          key.allShifts};
    // The plane's histogram, which the window shows anyway, gives the dark counts.
    if (SweepMeasures(request, m_sweep, &SlotHistogram(slot)) != MeasureStatus::Ok) {
        return nullptr;
    }
    m_sweepKey = key;
    return &m_sweep;
}

// Gives -1 also when there is no sweep, that is outside the approximation views or when counting
// failed.
int CHistogramController::BestThreshold() {
    const MeasureSweep* sweep = ShownSweep();
    return sweep ? BestAccuracyThreshold(*sweep) : -1;
}

PlotCurves CHistogramController::CurvesOf(const MeasureSweep& sweep) {
    PlotCurves curves;
    for (size_t t = 0; t < sweep.size(); ++t) {
        const ApproximationMeasures& m = sweep[t];
        curves.accuracy[t] = m.Accuracy();
        curves.roughness[t] = m.Roughness();
        // With 250 boundary pixels among 1000 the share is 0.25; a plane without pixels gets 0
        // instead of a division by zero.
        curves.boundaryShare[t] = m.pixels == 0 ? 0.0 : double(m.Boundary()) / double(m.pixels);
    }
    curves.best = BestAccuracyThreshold(sweep);
    return curves;
}

// The slot must be 1 to 9, as it is used as an index less one; the 0 of ShownSlot has to be ruled
// out first. The reference holds until ForgetSlots empties the cache.
const Histogram& CHistogramController::SlotHistogram(int slot) {
    std::optional<Histogram>& cached = m_histograms[size_t(slot - 1)];
    if (!cached) {
        const CAttributeImage& image = m_dlg.Slots()[size_t(slot - 1)];
        cached = ComputeHistogram(image.GetData(), size_t(image.PixelCount()));
    }
    return *cached;
}

int CHistogramController::ShownSlot() const {
    const WindowState& state = m_dlg.State();
    if (state.view != ViewKind::Attribute) {
        return 0;
    }
    // A slot that does not fit the current frame counts as not shown, so callers need to test only
    // for 0.
    return m_dlg.SlotFitsFrame(state.slot) ? state.slot : 0;
}

bool CHistogramController::InApproximationView() const {
    return m_dlg.State().InApproximation();
}

QString CHistogramController::ApproximationText(const ApproximationMeasures& m) {
    return tr("pixels %1 · dark %2 · lower %3 · upper %4 · boundary %5 · accuracy %6 · "
              "roughness %7")
        .arg(m.pixels)
        .arg(m.dark)
        .arg(m.lower)
        .arg(m.upper)
        .arg(m.Boundary())
        .arg(m.Accuracy(), 0, 'f', 6)
        .arg(m.Roughness(), 0, 'f', 6);
}

QString CHistogramController::NewVexelText(const NewVexelMeasures& m) {
    const double inside = 100.0 * m.InsideShare();
    return tr("inside %1 (%2%) · outside %3 (%4%)")
        .arg(m.inside)
        .arg(inside, 0, 'f', 2)
        .arg(m.outside)
        .arg(m.Pixels() == 0 ? 0.0 : 100.0 - inside, 0, 'f', 2);
}

QString CHistogramController::MeasuresText() {
    CVexelEngine& engine = m_dlg.Engine();
    if (m_dlg.State().view == ViewKind::NewVexel) {
        return engine.GetResult() ? NewVexelText(engine.GetNewVexelMeasures()) : QString();
    }
    const int slot = ShownSlot();
    if (!InApproximationView() || slot == 0) {
        return {};
    }
    // While the window shows the curves, and whenever the view's are counted (the engine
    // makes them with the union of all shifts), their row at the threshold is the measurement.
    if ((m_pWindow && m_pWindow->isVisible()) || (m_sweepKey && m_sweepKey == ShownSweepKey())) {
        // If the sweep cannot be made, control falls through to measuring the one threshold below.
        if (const MeasureSweep* sweep = ShownSweep()) {
            return ApproximationText((*sweep)[m_dlg.Threshold()]);
        }
    }
    const CFrameSource& frame = *m_dlg.FrameSource();
    ApproximationMeasureRequest request{
        m_dlg.Slots()[size_t(slot - 1)].GetData(),
        frame.Width(),
        frame.Height(),
        {m_dlg.BlockHeight(), m_dlg.BlockWidth(), m_dlg.ShiftY(), m_dlg.ShiftX()},
        m_dlg.Threshold(),
        m_dlg.State().allShifts};
    // With all shifts the lower or upper union on view is the engine's: one union less to make.
    const ApproximationChoice choice = m_dlg.State().approximation;
    const bool lower = choice == ApproximationChoice::Lower;
    // The engine's union is lent only if its size matches the frame and the view shows the lower
    // or upper one; for the border the request goes without.
    if (request.allShifts && (lower || choice == ApproximationChoice::Upper) &&
        engine.GetShiftUnion() && engine.Width() == frame.Width() &&
        engine.Height() == frame.Height()) {
        request.shownUnion = engine.GetShiftUnion();
        request.shownUnionKind = lower ? Approximation::Lower : Approximation::Upper;
    }
    ApproximationMeasures measures;
    switch (MeasureApproximation(request, measures)) {
        case MeasureStatus::Ok:
            return ApproximationText(measures);
        case MeasureStatus::LowMemory:
            return tr("measures: not enough memory");
        case MeasureStatus::BadRequest:
            // A refused request ends in an empty text, which makes Refresh hide the field.
            break;
    }
    return {};
}

void CHistogramController::Refresh() {
    // A direct call also cancels a waiting timer, so the same state is not worked out twice.
    m_refresh.stop();
    // The text is made before the window is tested, as the field shows it with the window closed
    // too.
    const QString measures = MeasuresText();
    m_pMeasuresField->setText(measures);
    // Until a status bar takes the field it has no parent, and showing it would open a window.
    if (m_pMeasuresField->parentWidget()) {
        m_pMeasuresField->setVisible(!measures.isEmpty());
    }
    if (!m_pWindow || !m_pWindow->isVisible()) {
        return;
    }
    m_pWindow->SetMeasures(measures);
    // Rows of the previous view are forgotten first; only ShowNewVexelRows fills them again.
    m_plotRows.fill(0);
    if (m_dlg.State().view == ViewKind::NewVexel) {
        m_pWindow->SetCurveButtons(false, false);
        ShowNewVexelRows();
    } else if (const int slot = ShownSlot()) {
        ShowSlot(slot);
    } else {
        m_pWindow->SetCurveButtons(false, false);
        m_pWindow->SetPlotCount(0);
        m_pWindow->SetNote(
            tr("Choose an attribute image, its vexel or the new vexel to see "
               "histograms."));
    }
}

void CHistogramController::ShowSlot(int slot) {
    m_pWindow->SetPlotCount(1);
    CHistogramPlot* plot = m_pWindow->Plot(0);
    plot->SetCounts(SlotHistogram(slot));
    plot->SetCaption(AttributeTitle(slot));
    plot->SetThreshold(InApproximationView() ? std::optional<int>(m_dlg.Threshold())
                                             : std::nullopt);
    const MeasureSweep* sweep = ShownSweep();
    plot->SetCurves(sweep ? std::optional<PlotCurves>(CurvesOf(*sweep)) : std::nullopt);
    // A sweep can exist without a best threshold, so the second flag is tested on its own.
    m_pWindow->SetCurveButtons(sweep != nullptr, sweep && BestAccuracyThreshold(*sweep) >= 0);
    // Plot 0 also serves the new vexel's first row, whose range and bins would otherwise stay on
    // view.
    plot->ClearRange();
    plot->SetBins({});
}

void CHistogramController::ShowNewVexelRows() {
    AttributeSelection selection;
    m_dlg.GetAttributeRanges(selection);
    const int32_t bins = m_dlg.Bins();
    const WindowState& state = m_dlg.State();
    const bool kmeans = state.kmeans;
    const bool snaps = state.newMode == NewVexelMode::Upper || state.newMode == NewVexelMode::Lower;
    // For modes other than Upper and Lower this value has no meaning, and snaps keeps it from
    // being used.
    const SnapMode mode = state.newMode == NewVexelMode::Upper ? SnapMode::Upper : SnapMode::Lower;
    int shown = 0;
    for (int row = 1; row <= kAttributeRowCount; ++row) {
        // Rows without pixels or of another size are skipped and the plots close up: with rows 2
        // and 5 picked, plot 0 stands for row 2 and plot 1 for row 5. m_plotRows leads a drag back
        // to the right row.
        if (selection.pixels[size_t(row - 1)] == nullptr || !m_dlg.SlotFitsFrame(row)) {
            continue;
        }
        CHistogramPlot* plot = m_pWindow->Plot(shown);
        m_plotRows[size_t(shown)] = row;
        ++shown;
        plot->SetCounts(SlotHistogram(row));
        plot->SetCaption(tr("Row %1: %2").arg(row).arg(AttributeTitle(row)));
        // The plot may come from an approximation view, so its threshold line and curves are taken
        // away.
        plot->SetThreshold(std::nullopt);
        plot->SetCurves(std::nullopt);

        // The bins the range snaps to: K-means bins as the engine cached them for this bin
        // value, or fixed bins of width B (not marked for B = 1, where every value is one).
        std::vector<std::pair<int32_t, int32_t>> marks;
        BinSet set{std::make_unique<int32_t[]>(size_t(bins)),
                   std::make_unique<int32_t[]>(size_t(bins))};
        // If the engine has no K-means bins for this value and row, the plot gets neither marks
        // nor a snapped range.
        const bool haveKMeans = kmeans && m_dlg.Engine().LookupBins(bins, row, set);
        if (haveKMeans) {
            for (int32_t j = 0; j < bins; ++j) {
                marks.emplace_back(set.pLow[size_t(j)], set.pHigh[size_t(j)]);
            }
        } else if (!kmeans && bins >= 2) {
            // The last bin is cut at 255: a width of 100 gives 0 to 99, 100 to 199 and 200 to 255.
            for (int32_t low = 0; low < 256; low += bins) {
                marks.emplace_back(low, std::min(low + bins - 1, 255));
            }
        }
        plot->SetBins(std::move(marks));

        const ValueRange range = selection.ranges[size_t(row - 1)];
        std::optional<ValueRange> snapped;
        if (snaps && (!kmeans || haveKMeans)) {
            snapped = kmeans ? SnapToKMeansBins(range, bins, set.pLow.get(), set.pHigh.get(), mode)
                             : SnapToFixedBins(range, bins, mode);
        }
        // The centre and width go along with the range because the plot works out its drags from
        // them.
        plot->SetRange(m_dlg.RowCentre(row), m_dlg.RowWidth(row), range, snapped);
    }
    // Set after the loop, once the number of rows that passed the tests is known.
    m_pWindow->SetPlotCount(shown);
    if (shown == 0) {
        m_pWindow->SetNote(tr("Pick an attribute row of the new vexel to see its histogram."));
    }
}

}  // namespace imbrica
