// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ImageSelection.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScrollArea>

#include "app/ImageView.h"
#include "app/ImbricaDlg.h"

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

SelectionPoint ToPoint(QPoint p) {
    return {p.x(), p.y()};
}

}  // namespace

void CImageSelection::RouteMouse() {
    auto* router = new CSelectionMouseRouter(&m_dlg);
    for (QWidget* widget : {static_cast<QWidget*>(&m_dlg), m_dlg.ImageArea()->viewport(),
                            static_cast<QWidget*>(m_dlg.ImageView())}) {
        widget->setMouseTracking(true);
        widget->installEventFilter(router);
    }
}

void CImageSelection::Apply(CSelectionMachine& machine) {
    m_selection = machine.State();
    // The image view is opaque: the repaint erases nothing, it draws the picture and the
    // outline of the current rectangle there.
    const SelectionScale scale = Scale();
    for (const FrameRect& frameRect : machine.TakeRepaints()) {
        const FrameRect r = scale.ToScreen(frameRect);
        m_dlg.ImageView()->update(QRect(r.left, r.top, r.Width(), r.Height()));
    }
    OnSetCursor();
    m_dlg.UpdateControls();
}

QPoint CImageSelection::ToView(QPoint client) const {
    // The image view's own coordinates are the picture's screen pixels.
    return m_dlg.ImageView()->mapFrom(&m_dlg, client);
}

SelectionScale CImageSelection::Scale() const {
    SelectionScale scale;
    scale.zoom = m_dlg.ZoomLevel();
    const CFrameSource* source = m_dlg.FrameSource();
    if (source && source->HasFrame()) {
        scale.frameWidth = source->Width();
        scale.frameHeight = source->Height();
    }
    return scale;
}

QRect CImageSelection::Outline() const {
    // The rectangle is kept in frame pixels; it is drawn where they are shown.
    const FrameRect r = Scale().ToScreen(m_selection.rect.Normalised());
    return QRect(r.left, r.top, r.Width(), r.Height());
}

FrameRect CImageSelection::VisibleArea() const {
    const QWidget* viewport = m_dlg.ImageArea()->viewport();
    const CImageView* view = m_dlg.ImageView();
    QRect visible(view->mapFrom(viewport, QPoint(0, 0)), viewport->size());
    visible = visible.intersected(view->rect());
    if (visible.isEmpty()) {
        return {};
    }
    return {visible.left(), visible.top(), visible.left() + visible.width(),
            visible.top() + visible.height()};
}

void CImageSelection::OnLButtonDown(QPoint client) {
    if (!m_dlg.ImageView()) {
        return;
    }
    CSelectionMachine machine(m_selection, Scale());
    machine.LButtonDown(ToPoint(ToView(client)), VisibleArea(),
                        m_dlg.State().view == ViewKind::ColourFrame);
    Apply(machine);
}

void CImageSelection::OnLButtonUp() {
    if (!m_dlg.ImageView()) {
        return;
    }
    CSelectionMachine machine(m_selection, Scale());
    machine.LButtonUp();
    Apply(machine);
}

void CImageSelection::OnMouseMove(QPoint client) {
    if (!m_dlg.ImageView()) {
        return;
    }
    CSelectionMachine machine(m_selection, Scale());
    const WindowState& state = m_dlg.State();
    machine.MouseMove(ToPoint(ToView(client)), VisibleArea(),
                      state.view == ViewKind::ColourFrame && !state.mosaic);
    Apply(machine);
}

void CImageSelection::OnRButtonDown() {
    if (!m_dlg.ImageView()) {
        return;
    }
    CSelectionMachine machine(m_selection, Scale());
    machine.RButtonDown();
    Apply(machine);
}

void CImageSelection::DropShown() {
    CSelectionMachine machine(m_selection, Scale());
    machine.DropShown();
    Apply(machine);
}

bool CImageSelection::OnLButtonDblClk() {
    const CFrameSource* source = m_dlg.FrameSource();
    if (!m_dlg.ImageView() || !source || !source->HasFrame()) {
        return false;
    }
    CSelectionMachine machine(m_selection, Scale());
    const FrameRect picture{0, 0, source->Width(), source->Height()};
    const std::optional<FrameRect> crop = machine.LButtonDblClk(picture);
    if (!crop) {
        return false;
    }
    CropTo(*crop, machine);
    return true;
}

std::optional<FrameRect> CImageSelection::Crop() const {
    const CFrameSource* source = m_dlg.FrameSource();
    const WindowState& state = m_dlg.State();
    if (!m_selection.shown || !source || !source->HasFrame() ||
        state.view != ViewKind::ColourFrame || state.mosaic) {
        return std::nullopt;
    }
    // The rectangle is kept in frame pixels.
    const FrameRect crop = m_selection.rect.Normalised();
    if (!crop.CropsFrame(source->Width(), source->Height())) {
        return std::nullopt;
    }
    return crop;
}

bool CImageSelection::CropToSelection() {
    const std::optional<FrameRect> crop = Crop();
    if (!crop) {
        return false;
    }
    CSelectionMachine machine(m_selection, Scale());
    return CropTo(*crop, machine);
}

void CImageSelection::Discard() {
    if (Active()) {
        OnRButtonDown();
    }
}

bool CImageSelection::CropTo(const FrameRect& crop, CSelectionMachine& machine) {
    // A crop that cannot fit is refused before it starts: the frame and the selection stay.
    if (!m_dlg.CropFrame(crop)) {
        return false;
    }
    machine.CropDone();
    Apply(machine);
    return true;
}

bool CImageSelection::OnSetCursor() {
    QScrollArea* area = m_dlg.ImageArea();
    if (!area) {
        return false;
    }
    // The image area shows the cursor; the view inside it has none of its own.
    QWidget* viewport = area->viewport();
    switch (CSelectionMachine(m_selection).Cursor()) {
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
