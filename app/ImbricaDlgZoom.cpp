// SPDX-License-Identifier: GPL-3.0-or-later
// The zoom of the image area, the block grid over the picture and the readout of the pixel
// under the pointer.
#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include "app/ControlDock.h"
#include "app/FrameBar.h"
#include "app/ImageView.h"
#include "app/ImbricaDlg.h"
#include "app/StatusField.h"
#include "app/WindowFit.h"

namespace imbrica {

namespace {

// One notch of a mouse wheel.
constexpr int kWheelNotch = 120;

}  // namespace

QString CImbricaDlg::ZoomText(Zoom zoom) {
    // Two figures at least at every zoom: whole percent from 10% up ("13%", "67%", "3200%"),
    // tenths below ("6.3%", "7.0%"); the exact fraction rounded half up.
    const int64_t num = zoom.num;
    const int64_t den = zoom.den;
    const int64_t tenths = (2000 * num + den) / (2 * den);
    if (tenths >= 100) {
        return QString::number((200 * num + den) / (2 * den)) + '%';
    }
    return QStringLiteral("%1.%2%").arg(tenths / 10).arg(tenths % 10);
}

void CImbricaDlg::CreateZoomActions() {
    const auto make = [this](const QString& text, const char* name, const QList<QKeySequence>& keys,
                             void (CImbricaDlg::*handler)()) {
        auto* action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        addAction(action);
        m_actions.view->addAction(action);
        return action;
    };
    m_pActZoomFit = make(tr("&Fit"), "zoomFitAction", {QKeySequence(Qt::CTRL | Qt::Key_0)},
                         &CImbricaDlg::OnZoomFit);
    m_pActZoomActual = make(tr("&100%"), "zoomActualAction", {QKeySequence(Qt::CTRL | Qt::Key_1)},
                            &CImbricaDlg::OnZoomActual);
    // Ctrl+= is Ctrl++ without Shift on most keyboards.
    m_pActZoomIn =
        make(tr("Zoom &In"), "zoomInAction",
             {QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
             &CImbricaDlg::OnZoomIn);
    m_pActZoomOut = make(tr("Zoom &Out"), "zoomOutAction", {QKeySequence(QKeySequence::ZoomOut)},
                         &CImbricaDlg::OnZoomOut);
    m_pActBlockGrid = new QAction(tr("Show &Block Grid"), this);
    m_pActBlockGrid->setObjectName(QStringLiteral("blockGridAction"));
    m_pActBlockGrid->setCheckable(true);
    connect(m_pActBlockGrid, &QAction::toggled, this, &CImbricaDlg::OnShowBlockGrid);
    addAction(m_pActBlockGrid);
    m_actions.view->addSeparator();
    m_actions.view->addAction(m_pActBlockGrid);

    // The status bar's permanent area: the pixel under the pointer, then the zoom.
    m_pReadoutLabel = new CStatusField(Qt::ElideRight, 4, this);
    m_pReadoutLabel->setObjectName(QStringLiteral("pixelReadout"));
    AddStatusField(m_pReadoutLabel);
    // As wide as its widest text, so that the fields stay put from one zoom to the next.
    m_pZoomLabel = new CStatusField(Qt::ElideRight, 4, this);
    m_pZoomLabel->setObjectName(QStringLiteral("zoomLevel"));
    m_pZoomLabel->setMinimumWidth(m_pZoomLabel->fontMetrics().horizontalAdvance("3200%"));
    AddStatusField(m_pZoomLabel);
    m_pImageArea->viewport()->installEventFilter(this);
}

Zoom CImbricaDlg::FitZoomLevel() const {
    if (!m_pFrameSource || !m_pFrameSource->HasFrame()) {
        return {};
    }
    const QSize frame(m_pFrameSource->Width(), m_pFrameSource->Height());
    const FittedSizes start = FittedStart();
    const FittedSizes largest =
        FitWindowSizes(start.window, start.imageArea, frame, AvailableClientSize());
    return FitZoom(frame.width(), frame.height(), largest.imageArea.width(),
                   largest.imageArea.height());
}

void CImbricaDlg::FitWindowToShownPicture() {
    // A picture smaller than the area's least size gets that size, and the rest of the window
    // the room it had.
    const QSize shown = m_display.ShownSize().expandedTo(m_pImageArea->minimumSize());
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pImageArea);
    const FittedSizes start = FittedStart();
    const FittedSizes fitted =
        FitWindowSizes(start.window, start.imageArea, shown, AvailableClientSize(), scrollBar);
    // The picture keeps its own size inside the image area, which takes the rest of the
    // window and scrolls where it is smaller than the picture. The window changes first, so
    // the area never shows scroll bars for a moment that the new sizes do not need.
    resize(fitted.window);
    m_pControlDock->FitDockToPanel();
    ShowPictureAtZoom();
    // Resizing keeps the top-left corner: a frame that now reaches out of the screen's free
    // area moves back into it.
    m_windowFrame.KeepOnScreen();
    update();
}

void CImbricaDlg::ShowPictureAtZoom() {
    m_pImageView->setFixedSize(m_display.ShownSize());
    const bool hasFrame = m_pFrameSource && m_pFrameSource->HasFrame();
    UpdateControls();
    m_pZoomLabel->setText(hasFrame ? ZoomText(ZoomLevel()) : QString());
}

void CImbricaDlg::SetZoom(Zoom zoom) {
    const QSize viewport = m_pImageArea->viewport()->size();
    SetZoom(zoom, QPoint(viewport.width() / 2, viewport.height() / 2));
}

void CImbricaDlg::SetZoom(Zoom zoom, QPoint anchor) {
    if (zoom < kMinZoom) {
        zoom = kMinZoom;
    } else if (kMaxZoom < zoom) {
        zoom = kMaxZoom;
    }
    if (zoom == ZoomLevel() || !m_pFrameSource || !m_pFrameSource->HasFrame()) {
        return;
    }
    QScrollBar* horizontal = m_pImageArea->horizontalScrollBar();
    QScrollBar* vertical = m_pImageArea->verticalScrollBar();
    const QPoint scroll(horizontal->value(), vertical->value());
    const Zoom from = ZoomLevel();
    m_display.ShowAtZoom(zoom);
    // The window keeps the size it has (the user's or the last fit's); the picture grows or
    // shrinks inside the image area.
    ShowPictureAtZoom();
    const QSize viewport = m_pImageArea->viewport()->size();
    horizontal->setValue(AnchoredScroll(scroll.x(), anchor.x(), viewport.width(),
                                        m_pFrameSource->Width(), from, zoom));
    vertical->setValue(AnchoredScroll(scroll.y(), anchor.y(), viewport.height(),
                                      m_pFrameSource->Height(), from, zoom));
    m_pImageView->update();
    UpdatePixelReadout();
}

void CImbricaDlg::OnZoomFit() {
    // The whole picture in the image area as it is now, without scroll bars.
    const QSize frame(m_pFrameSource->Width(), m_pFrameSource->Height());
    const QSize room = m_pImageArea->maximumViewportSize();
    const Zoom fit = FitZoom(frame.width(), frame.height(), room.width(), room.height());
    if (fit != Zoom{1, 1}) {
        SetZoom(fit);
        return;
    }
    // A picture the area holds at 100% is magnified by a whole factor, so that its pixels stay
    // crisp, as far as the largest area the screen has room for allows; the window then fits
    // itself to it.
    const FittedSizes start = FittedStart();
    const FittedSizes largest =
        FitWindowSizes(start.window, start.imageArea, AvailableClientSize(), AvailableClientSize());
    const QSize most = largest.imageArea.expandedTo(room);
    FitWindowAtZoom(FitZoomWhole(frame.width(), frame.height(), most.width(), most.height()));
    UpdatePixelReadout();
}

void CImbricaDlg::FitWindowAtZoom(Zoom zoom) {
    if (zoom != ZoomLevel()) {
        m_display.ShowAtZoom(zoom);
    }
    FitWindowToShownPicture();
}

void CImbricaDlg::OnZoomActual() {
    SetZoom(Zoom{});
}

void CImbricaDlg::OnZoomIn() {
    SetZoom(ZoomInStep(ZoomLevel()));
}

void CImbricaDlg::OnZoomOut() {
    SetZoom(ZoomOutStep(ZoomLevel()));
}

bool CImbricaDlg::OnImageAreaWheel(QObject*, QEvent* event) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (!(wheel->modifiers() & Qt::ControlModifier)) {
        return false;
    }
    // Ctrl+wheel zooms about the pointer, a step a notch; the area does not scroll.
    // Fine-grained wheels send parts of a notch; they add up to steps.
    m_nWheelPending += wheel->angleDelta().y();
    const QPoint anchor = wheel->position().toPoint();
    while (m_nWheelPending >= kWheelNotch) {
        m_nWheelPending -= kWheelNotch;
        SetZoom(ZoomInStep(ZoomLevel()), anchor);
    }
    while (m_nWheelPending <= -kWheelNotch) {
        m_nWheelPending += kWheelNotch;
        SetZoom(ZoomOutStep(ZoomLevel()), anchor);
    }
    return true;
}

void CImbricaDlg::OnShowBlockGrid(bool on) {
    m_display.SetBlockGrid(on);
    UpdateControls();
    if (m_pImageView) {
        m_pImageView->update();
    }
}

QPoint CImbricaDlg::FramePixelAtView(QPoint viewPoint) const {
    const QSize shown = m_display.ShownSize();
    if (!QRect(QPoint(0, 0), shown).contains(viewPoint)) {
        return {-1, -1};
    }
    return {FramePixelAt(viewPoint.x(), m_pFrameSource->Width(), ZoomLevel()),
            FramePixelAt(viewPoint.y(), m_pFrameSource->Height(), ZoomLevel())};
}

std::string CImbricaDlg::PixelReadoutAt(QPoint viewPoint) const {
    const QPoint pixel = FramePixelAtView(viewPoint);
    if (pixel.x() < 0 || !DisplayBuffer()) {
        return {};
    }
    PixelReadoutSource source;
    source.x = pixel.x();
    source.y = pixel.y();
    source.frame = m_pFrameSource->Pixels();
    source.width = m_pFrameSource->Width();
    // The attribute images belong to this frame while their radio buttons can be used: every
    // frame change disables them until "Create table" runs again.
    bool table = m_state.slotsMade >= 1;
    for (int slot = 1; slot <= kAttributeSlotCount; ++slot) {
        table = table && SlotFitsFrame(slot);
    }
    if (table) {
        for (size_t k = 0; k < m_slots.size(); ++k) {
            source.attributes[k] = m_slots[k].GetData();
        }
    }
    source.display = DisplayBuffer();
    source.displayStride = CFrameSource::DisplayStride(source.width);
    source.shown = m_display.Shown();
    return PixelReadoutText(source);
}

void CImbricaDlg::OnMouseMove(QPoint point) {
    m_selection.OnMouseMove(point);
    m_ptReadout = point;
    m_bReadout = true;
    UpdatePixelReadout();
}

void CImbricaDlg::UpdatePixelReadout() {
    if (m_pReadoutLabel && m_bReadout) {
        m_pReadoutLabel->setText(
            QString::fromStdString(PixelReadoutAt(m_selection.ToView(m_ptReadout))));
    }
}

}  // namespace imbrica
