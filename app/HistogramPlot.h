// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "vexel/PlaneHistogram.h"
#include "vexel/ValueRange.h"

class QPainter;

namespace imbrica {

// The centre and width of a row whose range keeps one bound of `range` and moves the other
// (the high one when highEdge) as near `boundary` as a row's ranges can reach.
std::pair<int32_t, int32_t> RangeMovingOneEdge(const ValueRange& range, bool highEdge,
                                               int32_t boundary);

// Measure curves drawn over the bars on an axis of their own, 0 at the bottom of the plot to 1
// at its top: a point a threshold 0 .. 255, on the line between values T - 1 and T, where the
// threshold line of T lies.
struct PlotCurves {
    std::array<double, 256> accuracy{};
    std::array<double, 256> roughness{};
    std::array<double, 256> boundaryShare{};
    int best = -1;  // the threshold of best accuracy, marked; -1 when none is
};

// One 256-bin histogram drawn with Qt's painter: a bar per value, on a linear or logarithmic
// count scale. It can carry a threshold line (dragged with the mouse) or a row's value range
// shaded over its bins (its body dragged to move the centre, its edges to change the width).
// The plot only reports drags; whoever owns the values sets them back.
class CHistogramPlot : public QWidget {
    Q_OBJECT
public:
    explicit CHistogramPlot(QWidget* parent = nullptr);

    void SetCounts(const Histogram& counts);
    void SetCaption(const QString& caption);
    QString Caption() const { return m_strCaption; }
    void SetLogScale(bool logScale);
    // The line between values threshold - 1 and threshold (the dark pixels lie left of it).
    void SetThreshold(std::optional<int> threshold);
    // A row's centre and width, the values its range holds, and the range after snapping to
    // bins when a snapping mode is chosen.
    void SetRange(int32_t centre, int32_t width, ValueRange shaded,
                  std::optional<ValueRange> snapped);
    void ClearRange();
    // The curves over the bars, or none.
    void SetCurves(std::optional<PlotCurves> curves);
    const std::optional<PlotCurves>& Curves() const { return m_curves; }
    // Bins to mark, each [low, high] inclusive.
    void SetBins(std::vector<std::pair<int32_t, int32_t>> bins);

    const Histogram& Counts() const { return m_counts; }
    std::optional<int> Threshold() const { return m_threshold; }
    bool LogScale() const { return m_bLogScale; }
    // The value whose bar lies under column x, clamped to 0..255.
    int ValueAt(int x) const;
    // The column where value v's bar starts (v = 256 gives the right end of the plot).
    int XOfValue(int v) const;

    QSize sizeHint() const override { return {560, 150}; }
    QSize minimumSizeHint() const override { return {280, 90}; }

signals:
    void ThresholdDragged(int threshold);
    void RangeDragged(int centre, int width);
    // The value and count under the pointer; value -1 when the pointer left the plot.
    void Hovered(int value, qint64 count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum class Drag { None, Threshold, Body, LowEdge, HighEdge };

    QRect PlotRect() const;
    // The bar boundary nearest to column x: 0 .. 256.
    int BoundaryAt(int x) const;
    double BarHeight(int64_t count, double plotHeight) const;
    void PaintCurves(QPainter& painter, const QRect& plot) const;
    Drag DragAt(int x) const;

    Histogram m_counts{};
    int64_t m_nMaxCount = 0;
    QString m_strCaption;
    bool m_bLogScale = false;
    std::optional<int> m_threshold;
    bool m_bHasRange = false;
    int32_t m_nCentre = 0;
    int32_t m_nWidth = 0;
    ValueRange m_shaded;
    std::optional<ValueRange> m_snapped;
    std::vector<std::pair<int32_t, int32_t>> m_bins;
    std::optional<PlotCurves> m_curves;

    Drag m_drag = Drag::None;
    int m_nPressValue = 0;  // the value under the press
    int32_t m_nPressCentre = 0;
    int32_t m_nPressWidth = 0;
};

}  // namespace imbrica
