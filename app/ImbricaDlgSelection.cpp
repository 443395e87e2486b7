// SPDX-License-Identifier: GPL-3.0-or-later
// Region selection and crop: the window's mouse handlers feed the selection state machine
// and act on what it asks for (repaints, the cursor, the crop).
//
// Coordinates. The handlers take client coordinates; the machine takes the pointer in the
// image view's pixels (the picture as shown, its top-left pixel at (0, 0) whatever the image
// area has scrolled to) and keeps the rectangle in frame pixels, so a rectangle stays on its
// pixels at every zoom and scroll, and the crop is the same frame rectangle at any zoom.
#include <QEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <optional>

#include "app/ImageView.h"
#include "app/ImbricaDlg.h"
#include "app/SelectionMachine.h"

namespace imbrica {

namespace {

// Hands the mouse events of the window and of its image area to the window's handlers in
// client coordinates. The image area takes no mouse input of its own.
class CSelectionMouseRouter : public QObject {
public:
    explicit CSelectionMouseRouter(CImbricaDlg* dlg) : QObject(dlg), m_dlg(dlg) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint client = widget->mapTo(m_dlg, mouse->position().toPoint());
        const Qt::MouseButton button = mouse->button();
        switch (type) {
            case QEvent::MouseButtonPress:
                if (button == Qt::LeftButton) {
                    m_dlg->OnLButtonDown(client);
                } else if (button == Qt::RightButton) {
                    m_dlg->OnRButtonDown(client);
                }
                break;
            case QEvent::MouseButtonRelease:
                if (button == Qt::LeftButton) {
                    m_dlg->OnLButtonUp(client);
                }
                break;
            case QEvent::MouseButtonDblClick:
                // A double-click comes as press, release, double-click, release.
                if (button == Qt::LeftButton) {
                    m_dlg->OnLButtonDblClk(client);
                }
                break;
            default:
                m_dlg->OnMouseMove(client);
                break;
        }
        // The window's own events go on to its default handling; but the default handling
        // of a double-click is a press, which would start a new rectangle.
        return widget != m_dlg || type == QEvent::MouseButtonDblClick;
    }

private:
    CImbricaDlg* m_dlg;
};

}  // namespace

void CImbricaDlg::RouteSelectionMouse() {
    auto* router = new CSelectionMouseRouter(this);
    // Tracking: moves without a button pressed reach the handlers too.
    for (QWidget* widget : {static_cast<QWidget*>(this), m_pImageArea->viewport(),
                            static_cast<QWidget*>(m_pImageView)}) {
        widget->setMouseTracking(true);
        widget->installEventFilter(router);
    }
}

SelectionState CImbricaDlg::SelectionMembers() const {
    SelectionState s;
    s.crossCursor = m_bCrossCursor;
    s.lastDrag = {m_ptLastDrag.x(), m_ptLastDrag.y()};
    s.selectState = m_nSelectState;
    s.shown = m_bSelectionShown;
    s.selecting = m_bSelecting;
    s.rect = m_rectSelection;
    return s;
}

SelectionState CImbricaDlg::Selection() const {
    return SelectionMembers();
}

void CImbricaDlg::ApplySelection(CSelectionMachine& machine) {
    const SelectionState& s = machine.State();
    m_bCrossCursor = s.crossCursor;
    m_ptLastDrag = QPoint(s.lastDrag.x, s.lastDrag.y);
    m_nSelectState = s.selectState;
    m_bSelectionShown = s.shown;
    m_bSelecting = s.selecting;
    m_rectSelection = s.rect;
    // The image view is opaque: the repaint erases nothing, it draws the picture and the
    // outline of the current rectangle there.
    const SelectionScale scale = CurrentSelectionScale();
    for (const FrameRect& frameRect : machine.TakeRepaints()) {
        const FrameRect r = scale.ToScreen(frameRect);
        m_pImageView->update(QRect(r.left, r.top, r.Width(), r.Height()));
    }
    OnSetCursor();
    UpdateControls();
}

QPoint CImbricaDlg::ToSelection(QPoint client) const {
    // The image view's own coordinates are the picture's screen pixels.
    return m_pImageView->mapFrom(this, client);
}

SelectionScale CImbricaDlg::CurrentSelectionScale() const {
    SelectionScale scale;
    scale.zoom = m_zoom;
    if (m_pFrameSource && m_pFrameSource->HasFrame()) {
        scale.frameWidth = m_pFrameSource->Width();
        scale.frameHeight = m_pFrameSource->Height();
    }
    return scale;
}

namespace {

SelectionPoint ToPoint(QPoint p) {
    return {p.x(), p.y()};
}

}  // namespace

FrameRect CImbricaDlg::SelectionArea() const {
    // The part of the picture the image area shows.
    const QWidget* viewport = m_pImageArea->viewport();
    QRect visible(m_pImageView->mapFrom(viewport, QPoint(0, 0)), viewport->size());
    visible = visible.intersected(m_pImageView->rect());
    if (visible.isEmpty()) {
        return {};
    }
    return {visible.left(), visible.top(), visible.left() + visible.width(),
            visible.top() + visible.height()};
}

void CImbricaDlg::OnLButtonDown(QPoint point) {
    if (!m_pImageView) {
        return;
    }
    CSelectionMachine machine(SelectionMembers(), CurrentSelectionScale());
    machine.LButtonDown(ToPoint(ToSelection(point)), SelectionArea(),
                        m_state.view == ViewKind::ColourFrame);
    ApplySelection(machine);
}

void CImbricaDlg::OnLButtonUp(QPoint) {
    if (!m_pImageView) {
        return;
    }
    CSelectionMachine machine(SelectionMembers(), CurrentSelectionScale());
    machine.LButtonUp();
    ApplySelection(machine);
}

void CImbricaDlg::OnMouseMove(QPoint point) {
    if (!m_pImageView) {
        return;
    }
    CSelectionMachine machine(SelectionMembers(), CurrentSelectionScale());
    machine.MouseMove(ToPoint(ToSelection(point)), SelectionArea(),
                      m_state.view == ViewKind::ColourFrame && !m_state.mosaic);
    ApplySelection(machine);
    m_ptReadout = point;
    m_bReadout = true;
    UpdatePixelReadout();
}

void CImbricaDlg::OnRButtonDown(QPoint) {
    if (!m_pImageView) {
        return;
    }
    CSelectionMachine machine(SelectionMembers(), CurrentSelectionScale());
    machine.RButtonDown();
    ApplySelection(machine);
}

bool CImbricaDlg::OnLButtonDblClk(QPoint) {
    if (!m_pImageView || !m_pFrameSource || !m_pFrameSource->HasFrame()) {
        return false;
    }
    CSelectionMachine machine(SelectionMembers(), CurrentSelectionScale());
    const FrameRect picture{0, 0, m_pFrameSource->Width(), m_pFrameSource->Height()};
    const std::optional<FrameRect> crop = machine.LButtonDblClk(picture);
    if (!crop) {
        return false;
    }
    CropFrame(*crop, machine);
    return true;
}

std::optional<FrameRect> CImbricaDlg::SelectionCrop() const {
    if (!m_bSelectionShown || !m_pFrameSource || !m_pFrameSource->HasFrame() ||
        m_state.view != ViewKind::ColourFrame || m_state.mosaic) {
        return std::nullopt;
    }
    // The rectangle is kept in frame pixels.
    const FrameRect crop = m_rectSelection.Normalised();
    if (!crop.CropsFrame(m_pFrameSource->Width(), m_pFrameSource->Height())) {
        return std::nullopt;
    }
    return crop;
}

bool CImbricaDlg::CropToSelection() {
    const std::optional<FrameRect> crop = SelectionCrop();
    if (!crop) {
        return false;
    }
    CSelectionMachine machine(SelectionMembers(), CurrentSelectionScale());
    return CropFrame(*crop, machine);
}

void CImbricaDlg::DiscardSelection() {
    if (m_bSelecting || m_bSelectionShown) {
        OnRButtonDown(QPoint());
    }
}

bool CImbricaDlg::CropFrame(const FrameRect& crop, CSelectionMachine& machine) {
    // A crop that cannot fit is refused before it starts: the frame and the selection stay.
    if (!m_pFrameSource->Crop(crop).Ok()) {
        return false;
    }
    m_frameEdits.push_back({false, crop});
    ChangeFrame(m_state);
    // The display buffer of the larger frame this one came from holds it; it is composed once,
    // at the zoom the fit gives it.
    m_zoom = FitZoomLevel();
    ShowImage(m_pFrameSource->Pixels(), false);
    machine.CropDone();
    ApplySelection(machine);
    FitWindowToFrame();
    ReportFrame(tr("Cropped"));
    return true;
}

bool CImbricaDlg::OnSetCursor() {
    if (!m_pImageArea) {
        return false;
    }
    // The image area shows the cursor; the view inside it has none of its own.
    QWidget* viewport = m_pImageArea->viewport();
    switch (CSelectionMachine(SelectionMembers()).Cursor()) {
        case SelectionCursor::Normal:
            viewport->unsetCursor();
            return false;
        case SelectionCursor::Cross:
            viewport->setCursor(Qt::CrossCursor);
            return true;
        case SelectionCursor::SizeNS:
            viewport->setCursor(Qt::SizeVerCursor);
            return true;
        case SelectionCursor::SizeWE:
            viewport->setCursor(Qt::SizeHorCursor);
            return true;
        case SelectionCursor::SizeAll:
            viewport->setCursor(Qt::SizeAllCursor);
            return true;
        case SelectionCursor::Unchanged:
            return true;
    }
    return false;
}

}  // namespace imbrica
