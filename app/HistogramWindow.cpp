// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HistogramWindow.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

#include "app/HistogramPlot.h"
#include "app/ImbricaDlg.h"

namespace imbrica {

namespace {

// Builds a window around a fixed pool of plots made once in the constructor; later calls show,
// hide or relabel what is there already. Drags on a plot leave as the window's own signals, with
// the plot's index added for ranges, while hovering ends in the readout label. The first show
// restores the saved geometry or picks a place by the owner; moves while visible, and hiding,
// write the geometry back to the settings.
const char kGeometryKey[] = "HistogramWindow/geometry";
// Plot() indexes the vector directly, so its index must stay within 0 to 8.
constexpr int kPlotCount = 9;

}  // namespace

CHistogramWindow::CHistogramWindow(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName("histogramWindow");
    setWindowTitle(tr("Histogram"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_pLogScale = new QCheckBox(tr("&Logarithmic scale"), this);
    m_pLogScale->setObjectName("logScale");
    m_pReadout = new QLabel(this);
    m_pReadout->setObjectName("readout");
    m_pReadout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(m_pLogScale);
    top->addWidget(m_pReadout, 1);
    layout->addLayout(top);
    m_pMeasures = new QLabel(this);
    m_pMeasures->setObjectName("measures");
    m_pMeasures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The whole measures line, broken over lines where the window is narrow.
    m_pMeasures->setWordWrap(true);
    layout->addWidget(m_pMeasures);
    m_pCurveButtons = new QWidget(this);
    auto* buttons = new QHBoxLayout(m_pCurveButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_pGoToBest = new QPushButton(tr("Go to &Best Threshold"), m_pCurveButtons);
    m_pGoToBest->setObjectName("goToBestThreshold");
    m_pGoToBest->setToolTip(tr("Set the threshold to the one of best accuracy"));
    m_pSaveCurve = new QPushButton(tr("Save &Curve As..."), m_pCurveButtons);
    m_pSaveCurve->setObjectName("saveCurve");
    m_pSaveCurve->setToolTip(tr("Save the measures of every threshold as CSV"));
    buttons->addWidget(m_pGoToBest);
    buttons->addWidget(m_pSaveCurve);
    buttons->addStretch(1);
    m_pCurveButtons->hide();
    layout->addWidget(m_pCurveButtons);
    connect(m_pGoToBest, &QPushButton::clicked, this, &CHistogramWindow::GoToBestThreshold);
    connect(m_pSaveCurve, &QPushButton::clicked, this, &CHistogramWindow::SaveCurve);
    m_pNote = new QLabel(this);
    m_pNote->setObjectName("note");
    m_pNote->setWordWrap(true);
    layout->addWidget(m_pNote);
    // Every plot starts hidden, in step with m_nShown = 0. Equal stretch shares the spare height
    // among the plots that are visible.
    for (int i = 0; i < kPlotCount; ++i) {
        auto* plot = new CHistogramPlot(this);
        plot->setObjectName(QString("plot%1").arg(i));
        plot->hide();
        layout->addWidget(plot, 1);
        m_plots.push_back(plot);
        connect(plot, &CHistogramPlot::Hovered, this, &CHistogramWindow::ShowReadout);
        connect(plot, &CHistogramPlot::ThresholdDragged, this, &CHistogramWindow::ThresholdDragged);
        // The index is captured by value because the loop variable is gone by the time a drag
        // arrives.
        connect(plot, &CHistogramPlot::RangeDragged, this,
                [this, i](int centre, int width) { emit RangeDragged(i, centre, width); });
    }
    // Hidden plots get the scale too, so one shown later already agrees with the check box.
    connect(m_pLogScale, &QCheckBox::toggled, this, [this](bool on) {
        for (CHistogramPlot* plot : m_plots) {
            plot->SetLogScale(on);
        }
    });
    resize(600, 260);
}

// The plots and controls are Qt children, deleted by the QWidget base; m_plots holds plain
// pointers and frees nothing.
CHistogramWindow::~CHistogramWindow() = default;

// The count is stored as given, so callers keep it within 0 to 9. With 3, plots 0 to 2 show; with
// 0, the note takes their place.
void CHistogramWindow::SetPlotCount(int count) {
    m_nShown = count;
    for (int i = 0; i < kPlotCount; ++i) {
        m_plots[size_t(i)]->setVisible(i < count);
    }
    m_pNote->setVisible(count == 0);
}

// Disabling as well as hiding makes a programmatic click() on either button do nothing while no
// curves are shown.
void CHistogramWindow::SetCurveButtons(bool shown, bool best) {
    m_pCurveButtons->setVisible(shown);
    m_pGoToBest->setEnabled(shown && best);
    m_pSaveCurve->setEnabled(shown);
}

void CHistogramWindow::SetNote(const QString& note) {
    m_pNote->setText(note);
}

// An empty text hides the label, so the layout gives it no room.
void CHistogramWindow::SetMeasures(const QString& measures) {
    m_pMeasures->setText(measures);
    m_pMeasures->setVisible(!measures.isEmpty());
}

QString CHistogramWindow::Measures() const {
    return m_pMeasures->text();
}

QString CHistogramWindow::Readout() const {
    return m_pReadout->text();
}

bool CHistogramWindow::LogScale() const {
    return m_pLogScale->isChecked();
}

// A negative value means the pointer left the plot. Value 17 with count 1 reads "value 17: 1
// pixel"; a count of 0 takes the plural.
void CHistogramWindow::ShowReadout(int value, qint64 count) {
    if (value < 0) {
        m_pReadout->clear();
        return;
    }
    m_pReadout->setText(
        (count == 1 ? tr("value %1: %2 pixel") : tr("value %1: %2 pixels")).arg(value).arg(count));
}

void CHistogramWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Later shows keep the place the window already has.
    if (m_bPlaced) {
        return;
    }
    m_bPlaced = true;
    const QByteArray saved = QSettings().value(kGeometryKey).toByteArray();
    if (saved.isEmpty() || !restoreGeometry(saved)) {
        PlaceBesideOwner();
    }
    // Where it was left, or beside the main window, may lie partly off the screen.
    m_frame.KeepOnScreen();
}

void CHistogramWindow::PlaceBesideOwner() {
    // On the main window's right when the screen has room, else on its left; where it has
    // room on neither side, over the picture, never over the controls it drives.
    QWidget* owner = parentWidget();
    if (!owner) {
        return;
    }
    const QRect main = owner->frameGeometry();
    const QScreen* screen = owner->screen();
    // Without a screen the rectangle is invalid, and the window simply goes to the owner's right.
    const QRect room = screen ? screen->availableGeometry() : QRect();
    QPoint at(main.right() + 8, main.top());
    if (room.isValid() && at.x() + width() > room.right()) {
        at.setX(main.left() - width() - 8);
        if (at.x() < room.left()) {
            const auto* dlg = qobject_cast<const CImbricaDlg*>(owner);
            const QWidget* area = dlg ? dlg->ImageArea() : nullptr;
            if (area) {
                const QPoint corner = area->mapToGlobal(QPoint(area->width(), 0));
                // The window's right side is lined up with the image area's, held within the
                // screen. With the area's corner at x = 1690, a screen ending at 1919 and a width
                // of 600, x becomes 1690 - 600 = 1090.
                at = QPoint(std::max(room.left(), std::min(corner.x(), room.right()) - width()),
                            corner.y());
            } else {
                at.setX(room.left());
            }
        }
    }
    move(at);
}

// A resize alone brings no move event, so saving here also keeps the last size.
void CHistogramWindow::hideEvent(QHideEvent* event) {
    SaveGeometry();
    QWidget::hideEvent(event);
}

void CHistogramWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Placed before the window manager framed it, the window may have its title bar put
    // above the screen's top.
    if (m_frame.JustFramed()) {
        m_frame.KeepOnScreen();
    }
    // Moves made while hidden must not replace the saved place.
    if (isVisible()) {
        SaveGeometry();
    }
}

void CHistogramWindow::SaveGeometry() const {
    QSettings().setValue(kGeometryKey, saveGeometry());
}

}  // namespace imbrica
