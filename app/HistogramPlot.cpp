// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HistogramPlot.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace imbrica {

namespace {

// Margins of the bars: the caption above, the value labels below.
constexpr int kMarginLeft = 6;
constexpr int kMarginRight = 6;
constexpr int kMarginTop = 18;
constexpr int kMarginBottom = 16;
// How near, in pixels, the pointer must be to a line or an edge to take it.
constexpr int kGrab = 4;

// The curves' colours, readable on light and dark bases alike, and their names in the legend.
struct CurveStyle {
    QColor colour;
    const char* name;
};
// The macro only marks the name for the translators; PaintCurves looks up the translation with
// tr() each time it draws.
const CurveStyle kAccuracyStyle{QColor(40, 120, 230),
                                QT_TRANSLATE_NOOP("CHistogramPlot", "accuracy")};
const CurveStyle kRoughnessStyle{QColor(235, 140, 20),
                                 QT_TRANSLATE_NOOP("CHistogramPlot", "roughness")};
const CurveStyle kBoundaryStyle{QColor(170, 70, 200),
                                QT_TRANSLATE_NOOP("CHistogramPlot", "boundary share")};

}  // namespace

CHistogramPlot::CHistogramPlot(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is down, and neither the hovered
    // value nor the cursor shape would follow the pointer.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CHistogramPlot::SetCounts(const Histogram& counts) {
    m_counts = counts;
    // Kept so that BarHeight can scale each bar without searching the counts again.
    m_nMaxCount = *std::max_element(counts.begin(), counts.end());
    update();
}

void CHistogramPlot::SetCaption(const QString& caption) {
    m_strCaption = caption;
    update();
}

void CHistogramPlot::SetLogScale(bool logScale) {
    m_bLogScale = logScale;
    update();
}

void CHistogramPlot::SetThreshold(std::optional<int> threshold) {
    m_threshold = threshold;
    update();
}

// The shaded bounds are what is drawn and grabbed, while centre and width are what a drag starts
// from and reports.
void CHistogramPlot::SetRange(int32_t centre, int32_t width, ValueRange shaded,
                              std::optional<ValueRange> snapped) {
    m_bHasRange = true;
    m_nCentre = centre;
    m_nWidth = width;
    m_shaded = shaded;
    m_snapped = snapped;
    update();
}

// The old bounds stay in m_shaded; painting and DragAt must test m_bHasRange before they use them.
void CHistogramPlot::ClearRange() {
    m_bHasRange = false;
    m_snapped.reset();
    update();
}

void CHistogramPlot::SetCurves(std::optional<PlotCurves> curves) {
    m_curves = std::move(curves);
    update();
}

void CHistogramPlot::SetBins(std::vector<std::pair<int32_t, int32_t>> bins) {
    m_bins = std::move(bins);
    update();
}

QRect CHistogramPlot::PlotRect() const {
    // Width and height are at least 1 even in a widget smaller than its margins, which keeps the
    // divisions in ValueAt and BoundaryAt valid.
    return QRect(kMarginLeft, kMarginTop, std::max(1, width() - kMarginLeft - kMarginRight),
                 std::max(1, height() - kMarginTop - kMarginBottom));
}

// Gives the left edge of a value's column. 256 is allowed too and gives the end of the last
// column, as an exclusive upper bound needs. In a plot 512 pixels wide, value 100 starts 200
// pixels from the left.
int CHistogramPlot::XOfValue(int v) const {
    const QRect plot = PlotRect();
    return plot.left() + int(int64_t(v) * plot.width() / 256);
}

// The value whose column holds the pixel, held to 0 to 255 so that it can index the counts even
// when a drag leaves the plot.
int CHistogramPlot::ValueAt(int x) const {
    const QRect plot = PlotRect();
    const int64_t v = int64_t(x - plot.left()) * 256 / plot.width();
    return int(std::clamp<int64_t>(x < plot.left() ? -1 : v, 0, 255));
}

// The nearest border between two columns, 0 to 256, where ValueAt gives the column itself. In a
// plot 512 pixels wide, an offset of 201 is 100.5 columns: the border is 101, the value 100.
int CHistogramPlot::BoundaryAt(int x) const {
    const QRect plot = PlotRect();
    const double v = double(x - plot.left()) * 256.0 / plot.width();
    return std::clamp(int(std::lround(v)), 0, 256);
}

double CHistogramPlot::BarHeight(int64_t count, double plotHeight) const {
    if (count == 0 || m_nMaxCount == 0) {
        return 0.0;
    }
    // log(1 + n) keeps a single pixel visible beside millions.
    const double share = m_bLogScale ? std::log1p(double(count)) / std::log1p(double(m_nMaxCount))
                                     : double(count) / double(m_nMaxCount);
    // A count above 0 gets at least one pixel. With a largest count of 1000000 and a height of
    // 200, a count of 1 comes to 0.0002 pixels on the linear scale and is raised to 1; on the log
    // scale it reaches about 10.
    return std::max(1.0, share * plotHeight);
}

void CHistogramPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.base());
    const QRect plot = PlotRect();
    // The range's bins in alternating tints along the bottom, then the shaded range behind
    // the bars.
    QColor highlight = pal.highlight().color();
    for (size_t j = 0; j < m_bins.size(); ++j) {
        const auto [low, high] = m_bins[j];
        if (low > high) {
            continue;  // a bin that ended empty
        }
        const int left = XOfValue(std::clamp(low, 0, 256));
        // A bin includes its high value, so its tint ends where the next value's column starts.
        const int right = XOfValue(std::clamp(high + 1, 0, 256));
        QColor tint = highlight;
        tint.setAlpha(j % 2 == 0 ? 110 : 50);
        painter.fillRect(QRect(left, plot.bottom() + 2, std::max(1, right - left), 5), tint);
        painter.setPen(QPen(tint, 1, Qt::DotLine));
        painter.drawLine(left, plot.top(), left, plot.bottom());
    }
    if (m_bHasRange) {
        const int low = std::clamp(m_shaded.nLow, 0, 256);
        const int high = std::clamp(m_shaded.nHigh, 0, 256);
        QColor shade = highlight;
        shade.setAlpha(70);
        // The range excludes its high bound. An empty one gets no shade, though its edge lines are
        // still drawn below.
        if (high > low) {
            painter.fillRect(
                QRect(XOfValue(low), plot.top(), XOfValue(high) - XOfValue(low), plot.height()),
                shade);
        }
        if (m_snapped) {
            const int snappedLow = std::clamp(m_snapped->nLow, 0, 256);
            const int snappedHigh = std::clamp(m_snapped->nHigh, 0, 256);
            if (snappedHigh > snappedLow) {
                painter.setPen(QPen(highlight, 2));
                painter.drawLine(XOfValue(snappedLow), plot.top() + 1, XOfValue(snappedHigh),
                                 plot.top() + 1);
            }
        }
    }

    // The bars, one column band per value.
    const QColor bar = pal.text().color();
    for (int v = 0; v < 256; ++v) {
        const double h = BarHeight(m_counts[size_t(v)], plot.height());
        if (h <= 0.0) {
            continue;
        }
        const int left = XOfValue(v);
        // In a plot narrower than 256 pixels neighbouring values fall on the same column; each bar
        // still gets one pixel of width.
        const int right = std::max(left + 1, XOfValue(v + 1));
        // QRect::bottom() is the last row inside the rectangle, so the bars stand on bottom() + 1.
        const int top = plot.bottom() + 1 - int(std::lround(h));
        painter.fillRect(QRect(left, top, right - left, plot.bottom() + 1 - top), bar);
    }
    // The frame lies just outside the bars, so a bar of one pixel is not drawn over.
    painter.setPen(pal.mid().color());
    painter.drawRect(plot.adjusted(-1, -1, 0, 0));

    if (m_bHasRange) {
        painter.setPen(QPen(highlight, 2));
        // Drawn after the bars, which would otherwise cover the edges the user is to grab.
        for (int edge : {m_shaded.nLow, m_shaded.nHigh}) {
            const int x = XOfValue(std::clamp(edge, 0, 256));
            painter.drawLine(x, plot.top(), x, plot.bottom());
        }
    }
    if (m_curves) {
        PaintCurves(painter, plot);
    }
    // The threshold comes after the curves and so stays visible where they cross it.
    if (m_threshold) {
        painter.setPen(QPen(QColor(220, 40, 40), 2));
        const int x = XOfValue(*m_threshold);
        painter.drawLine(x, plot.top() - 4, x, plot.bottom() + 4);
    }

    painter.setPen(pal.text().color());
    painter.drawText(QRect(kMarginLeft, 0, width() - kMarginLeft, kMarginTop),
                     Qt::AlignLeft | Qt::AlignVCenter, m_strCaption);
    const QRect labels(plot.left(), plot.bottom() + 3, plot.width(), kMarginBottom - 3);
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("0"));
    painter.drawText(labels, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("255"));
}

void CHistogramPlot::PaintCurves(QPainter& painter, const QRect& plot) const {
    // Smoothing and pens are set for the curves alone; the matching restore gives the caller's
    // painter back as it was.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    auto yOf = [&](double share) {
        // A share of 0 lies on the bars' base line and a share of 1 at the plot's top, whatever
        // scale the bars use.
        return plot.bottom() + 1 - std::clamp(share, 0.0, 1.0) * plot.height();
    };
    // Painted in this order, accuracy ends up on top where curves meet.
    const std::pair<const std::array<double, 256>*, const CurveStyle*> curves[] = {
        {&m_curves->boundaryShare, &kBoundaryStyle},
        {&m_curves->roughness, &kRoughnessStyle},
        {&m_curves->accuracy, &kAccuracyStyle},
    };
    for (const auto& [values, style] : curves) {
        QPolygonF line;
        for (int t = 0; t < 256; ++t) {
            line << QPointF(XOfValue(t), yOf((*values)[size_t(t)]));
        }
        painter.setPen(QPen(style->colour, 1.6));
        painter.drawPolyline(line);
    }
    // The best threshold: a dashed line in the accuracy's colour, its value at the top.
    if (m_curves->best >= 0) {
        const int x = XOfValue(m_curves->best);
        painter.setPen(QPen(kAccuracyStyle.colour, 1.5, Qt::DashLine));
        painter.drawLine(x, plot.top(), x, plot.bottom());
        const QString label = tr("best %1").arg(m_curves->best);
        const int room = painter.fontMetrics().horizontalAdvance(label) + 6;
        // The label stands right of its line, or left of it when it would run past the plot's
        // right side.
        const bool right = x + room < plot.right();
        painter.drawText(QRect(right ? x + 3 : x - room, plot.top() + 1, room, 16),
                         (right ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop, label);
    }
    // The curves' axis on the right, and the legend beside the caption.
    painter.setPen(palette().mid().color());
    painter.drawText(plot.adjusted(0, 1, -3, 0), Qt::AlignRight | Qt::AlignTop,
                     QStringLiteral("1"));
    // The legend is laid out from the right edge leftwards, each name moving the next one by its
    // width and a gap of 10, so accuracy ends up leftmost.
    int right = width() - kMarginRight;
    for (const CurveStyle* style : {&kBoundaryStyle, &kRoughnessStyle, &kAccuracyStyle}) {
        const QString name = tr(style->name);
        const int advance = painter.fontMetrics().horizontalAdvance(name);
        painter.setPen(style->colour);
        painter.drawText(QRect(right - advance, 0, advance, kMarginTop), Qt::AlignVCenter, name);
        right -= advance + 10;
    }
    painter.restore();
}

// Tries each width and keeps the best fit. With the range [100, 110) and the high edge pulled to
// 113, width 6 ends at 111 and misses by 2, while width 7 ends at 114 and misses by 1. The result
// is centre 107 and width 7, the range [100, 114).
std::pair<int32_t, int32_t> RangeMovingOneEdge(const ValueRange& range, bool highEdge,
                                               int32_t boundary) {
    // A row's range is [centre - width, centre + width) for an odd width and starts one value
    // higher for an even one, so with one bound kept its length is 2 width - (width even):
    // 2, 3, 6, 7, 10, ... The width whose moved bound lies nearest the pointer, the smaller on
    // a tie, with the centre that keeps the other bound (and stays 0 to 255).
    int32_t bestCentre = 0, bestWidth = -1, bestMiss = 0;
    for (int32_t width = 0; width <= 128; ++width) {
        const int32_t even = width % 2 == 0 ? 1 : 0;
        const int32_t centre = highEdge ? range.nLow + width - even : range.nHigh - width;
        // A width that would need a centre outside 0 to 255 is passed over, which limits how far
        // an edge can be pulled.
        if (centre < 0 || centre > 255) {
            continue;
        }
        const int32_t moved = highEdge ? centre + width : centre - width + even;
        const int32_t miss = std::abs(moved - boundary);
        if (bestWidth < 0 || miss < bestMiss) {
            bestCentre = centre;
            bestWidth = width;
            bestMiss = miss;
        }
    }
    // If no width had a valid centre, bestWidth is still -1 and the result is centre 0, width 0.
    return {bestCentre, std::max(bestWidth, 0)};
}

// The threshold is tested first and wins where it lies on a range edge. Edges come before the
// body, so the outer pixels of a range resize it and only its inside moves it.
CHistogramPlot::Drag CHistogramPlot::DragAt(int x) const {
    if (m_threshold && std::abs(x - XOfValue(*m_threshold)) <= kGrab) {
        return Drag::Threshold;
    }
    if (!m_bHasRange) {
        return Drag::None;
    }
    const int lowX = XOfValue(std::clamp(m_shaded.nLow, 0, 256));
    const int highX = XOfValue(std::clamp(m_shaded.nHigh, 0, 256));
    const bool nearLow = std::abs(x - lowX) <= kGrab;
    const bool nearHigh = std::abs(x - highX) <= kGrab;
    if (nearLow && nearHigh) {
        // A narrow range: the side of its middle the pointer is on.
        return 2 * x < lowX + highX ? Drag::LowEdge : Drag::HighEdge;
    }
    if (nearLow) {
        return Drag::LowEdge;
    }
    if (nearHigh) {
        return Drag::HighEdge;
    }
    const int v = ValueAt(x);
    // The high bound is exclusive: for the range [100, 110) value 109 belongs to the body and 110
    // does not.
    return v >= m_shaded.nLow && v < m_shaded.nHigh ? Drag::Body : Drag::None;
}

void CHistogramPlot::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int x = event->position().toPoint().x();
    m_drag = DragAt(x);
    // The drag is measured from the state at the press. The range changes while its own signals
    // are answered, and adding each move to the latest centre would make the steps pile up.
    m_nPressValue = ValueAt(x);
    m_nPressCentre = m_nCentre;
    m_nPressWidth = m_nWidth;
}

void CHistogramPlot::mouseMoveEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    const int value = ValueAt(x);
    // Sent during drags as well, so the value display keeps up with the pointer.
    emit Hovered(value, m_counts[size_t(value)]);
    switch (m_drag) {
        case Drag::None:
            setCursor(DragAt(x) == Drag::Body   ? Qt::OpenHandCursor
                      : DragAt(x) != Drag::None ? Qt::SizeHorCursor
                                                : Qt::ArrowCursor);
            return;
        case Drag::Threshold: {
            // BoundaryAt can return 256 at the right end, which is no threshold.
            const int threshold = std::clamp(BoundaryAt(x), 0, 255);
            // The plot does not move its own line: it emits the wish, and the line follows when
            // SetThreshold is called. Comparing with the current threshold avoids repeating a
            // value already set.
            if (threshold != m_threshold.value_or(-1)) {
                emit ThresholdDragged(threshold);
            }
            return;
        }
        case Drag::Body: {
            // Pressed at value 100 with the centre at 120 and dragged to 90, the centre becomes
            // 110; at 0 and 255 it stops while the pointer may go on.
            const int centre = std::clamp(m_nPressCentre + value - m_nPressValue, 0, 255);
            if (centre != m_nCentre) {
                emit RangeDragged(centre, m_nPressWidth);
            }
            return;
        }
        case Drag::LowEdge:
        case Drag::HighEdge: {
            // The dragged edge follows the pointer and the other stays where the press found it.
            const auto [centre, width] = RangeMovingOneEdge(
                RangeOfRow(m_nPressCentre, m_nPressWidth), m_drag == Drag::HighEdge, BoundaryAt(x));
            // Several pointer positions lead to the same width, as not every length is possible,
            // so only a real change is sent.
            if (centre != m_nCentre || width != m_nWidth) {
                emit RangeDragged(centre, width);
            }
            return;
        }
    }
}

void CHistogramPlot::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button leaves a drag running. Nothing is emitted here, because the moves
    // have already reported the last position.
    if (event->button() == Qt::LeftButton) {
        m_drag = Drag::None;
    }
}

void CHistogramPlot::leaveEvent(QEvent*) {
    // The value -1 tells the receiver that the pointer is over no value.
    emit Hovered(-1, 0);
}

}  // namespace imbrica
