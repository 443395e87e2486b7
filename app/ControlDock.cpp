// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ControlDock.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace imbrica {

namespace {

// The panel's scroller asks for the whole panel (a plain scroll area asks for no more than a
// few dozen lines of text), so that the dock opens as large as the panel where there is room.
class PanelScroller : public QScrollArea {
public:
    explicit PanelScroller(CControlDock* dock) : QScrollArea(dock), m_pDock(dock) {}
    QSize sizeHint() const override { return m_pDock->PanelRoom(); }

private:
    const CControlDock* m_pDock;
};

}  // namespace

CControlDock::CControlDock(QWidget* panel, int foldX, QMainWindow* host)
    : QDockWidget(tr("Controls"), host),
      m_pHost(host),
      m_pPanel(panel),
      m_nFoldX(foldX),
      m_unfolded(panel->size()),
      m_pNoTitle(new QWidget(this)) {
    setObjectName(QStringLiteral("controlDock"));
    // Without a layout the stand-in title bar would ask for a height of -1, and the dock would
    // give the panel a pixel less than it needs; an empty layout asks for nothing.
    (new QHBoxLayout(m_pNoTitle))->setContentsMargins(0, 0, 0, 0);
    setAllowedAreas(Qt::TopDockWidgetArea | Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    m_pScroll = new PanelScroller(this);
    m_pScroll->setObjectName(QStringLiteral("controlScroller"));
    m_pScroll->setFrameShape(QFrame::NoFrame);
    m_pScroll->setWidgetResizable(false);
    m_pScroll->setWidget(panel);
    m_pScroll->horizontalScrollBar()->installEventFilter(this);
    setWidget(m_pScroll);
    setTitleBarWidget(m_pNoTitle);
    m_pHost->installEventFilter(this);
    connect(this, &QDockWidget::topLevelChanged, this, [this] { FollowDocking(); });
    connect(this, &QDockWidget::dockLocationChanged, this, [this] { FollowDocking(); });
}

void CControlDock::PlaceAt(PanelPlace place, const QByteArray& floatingGeometry) {
    show();
    m_bFloatWhenShown = false;
    if (place == PanelPlace::Floating) {
        m_floatingGeometry = floatingGeometry;
        if (!m_pHost->window()->isVisible()) {
            m_bFloatWhenShown = true;
            m_pHost->window()->installEventFilter(this);
            return;
        }
        setFloating(true);
        if (!floatingGeometry.isEmpty()) {
            restoreGeometry(floatingGeometry);
        }
        return;
    }
    // Folded or unfolded before it is docked, so that the dock takes the panel's new size.
    Fold(place == PanelPlace::Left || place == PanelPlace::Right);
    setFloating(false);
    const Qt::DockWidgetArea area = place == PanelPlace::Left    ? Qt::LeftDockWidgetArea
                                    : place == PanelPlace::Right ? Qt::RightDockWidgetArea
                                                                 : Qt::TopDockWidgetArea;
    m_pHost->addDockWidget(area, this);
    FollowDocking();
}

void CControlDock::FollowDocking() {
    PanelPlace place = PanelPlace::Floating;
    if (!isFloating()) {
        switch (m_pHost->dockWidgetArea(this)) {
            case Qt::LeftDockWidgetArea:
                place = PanelPlace::Left;
                break;
            case Qt::RightDockWidgetArea:
                place = PanelPlace::Right;
                break;
            default:
                place = PanelPlace::Top;
                break;
        }
    }
    // Floating it needs a title bar to be moved by, and to be dropped back on the window.
    setTitleBarWidget(place == PanelPlace::Floating ? nullptr : m_pNoTitle);
    Fold(place == PanelPlace::Left || place == PanelPlace::Right);
    m_place = place;
    CapToShare();
    if (place == PanelPlace::Floating) {
        // The whole panel where the screen has room for it.
        const QScreen* shownOn = screen();
        const QSize room = shownOn ? shownOn->availableGeometry().size() : sizeHint();
        resize(sizeHint().boundedTo(room));
    } else {
        FitDockToPanel();
    }
    emit PlaceChanged();
}

void CControlDock::CapToShare() {
    // Docked, the dock takes no more than the panel with its scroll bar: the picture has the
    // rest of the window however large it is made. On a screen too small for the whole panel
    // and a real share of picture, the panel gives up what it would take beyond its share.
    const int bar = m_pScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize room = m_hostRoom ? m_hostRoom() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QSize most(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (m_place == PanelPlace::Top) {
        most.setHeight(std::min(m_pPanel->height() + bar, MostOf(room.height())));
    } else if (m_place != PanelPlace::Floating) {
        most.setWidth(std::min(m_pPanel->width() + bar, MostOf(room.width())));
    }
    if (most != maximumSize()) {
        setMaximumSize(most);
    }
}

void CControlDock::Fold(bool folded) {
    if (folded == m_bFolded) {
        return;
    }
    // The controls right of the fold go under the panel's first half, or back. The panel's
    // height is the template's, so every control of the first half lies above it.
    const QPoint down(-m_nFoldX, m_unfolded.height());
    QSize size = folded ? QSize(m_nFoldX, 0) : m_unfolded;
    for (QWidget* child : m_pPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (folded && child->x() >= m_nFoldX) {
            child->move(child->pos() + down);
        } else if (!folded && child->y() >= m_unfolded.height()) {
            child->move(child->pos() - down);
        }
        if (folded) {
            size = size.expandedTo(
                QSize(child->geometry().right() + 1, child->geometry().bottom() + 1));
        }
    }
    m_bFolded = folded;
    m_pPanel->setFixedSize(size);
    updateGeometry();
}

QSize CControlDock::PanelRoom() const {
    const int bar = m_pScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize panel = m_pPanel->size();
    if (m_bFolded) {
        return QSize(panel.width() + bar, panel.height());
    }
    if (isFloating()) {
        return panel;
    }
    const bool scrolls = isVisible() && m_pScroll->width() < panel.width();
    return QSize(panel.width(), panel.height() + (scrolls ? bar : 0));
}

void CControlDock::FitDockToPanel() {
    // Before the window is first laid out the dock takes its size hint as it is docked; sizes
    // set now would be shared out of an empty window.
    if (isFloating() || isHidden() || !m_pHost->isVisible()) {
        return;
    }
    // The window's and the host's layouts are applied now, not on the next turn of the event
    // loop, so that the scroller has its width (and its scroll bars) for the window's size, and
    // the picture has its place when this returns.
    const auto layOut = [this] {
        if (QLayout* outer =
                m_pHost->parentWidget() ? m_pHost->parentWidget()->layout() : nullptr) {
            outer->activate();
        }
        m_pHost->layout()->activate();
    };
    layOut();
    // Docked, the dock has no title bar or frame: its size is the scroller's. The scroller's
    // size hint changes with the scroll bar, which the layouts learn of only when told.
    const QSize hint = PanelRoom();
    m_pScroll->updateGeometry();
    if (m_bFolded) {
        m_pHost->resizeDocks({this}, {hint.width()}, Qt::Horizontal);
    } else {
        m_pHost->resizeDocks({this}, {hint.height()}, Qt::Vertical);
    }
    layOut();
}

void CControlDock::moveEvent(QMoveEvent* event) {
    QDockWidget::moveEvent(event);
    if (isFloating()) {
        emit FloatingMoved();
    }
}

void CControlDock::resizeEvent(QResizeEvent* event) {
    QDockWidget::resizeEvent(event);
    if (isFloating()) {
        emit FloatingMoved();
    }
}

bool CControlDock::eventFilter(QObject* watched, QEvent* event) {
    // Before the host lays the docks out (the layout hears of a resize after the filters), so
    // that the dock's share is that of the screen the window is on now.
    if (watched == m_pHost && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        CapToShare();
        return QDockWidget::eventFilter(watched, event);
    }
    if (watched == m_pHost->window() && event->type() == QEvent::Show) {
        watched->removeEventFilter(this);
        // Floated once the main window's own window is mapped (the show event comes before):
        // the window manager then stacks the panel's window, made later and the main window's
        // tool window, above it, not under it. Hidden since it was placed, it floats hidden.
        if (m_bFloatWhenShown) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!m_bFloatWhenShown) {
                        return;
                    }
                    m_bFloatWhenShown = false;
                    setFloating(true);
                    if (!m_floatingGeometry.isEmpty()) {
                        restoreGeometry(m_floatingGeometry);
                    }
                    raise();
                },
                Qt::QueuedConnection);
        }
        return QDockWidget::eventFilter(watched, event);
    }
    // At the top, a window narrower than the panel shows the horizontal scroll bar under it:
    // the dock grows by the bar, so that the panel does not scroll up and down as well.
    if (watched == m_pScroll->horizontalScrollBar() &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide) && !m_bFolded) {
        QMetaObject::invokeMethod(
            this, [this] { FitDockToPanel(); }, Qt::QueuedConnection);
    }
    return QDockWidget::eventFilter(watched, event);
}

}  // namespace imbrica
