// SPDX-License-Identifier: GPL-3.0-or-later
// The control panel's dock: the View menu's entries that show, hide and place it, its place
// remembered from one run to the next, and the room it leaves the picture when the window is
// fitted.
#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <algorithm>

#include "app/ControlDock.h"
#include "app/FrameBar.h"
#include "app/ImbricaDlg.h"

namespace imbrica {

namespace {

const QString kPlaceKey = QStringLiteral("window/controlPlace");
const QString kShownKey = QStringLiteral("window/controlsShown");
const QString kFloatingKey = QStringLiteral("window/floatingControls");

}  // namespace

void CImbricaDlg::CreateDockActions() {
    QMenu* menu = m_actions.view->addMenu(tr("&Controls"));
    menu->setObjectName(QStringLiteral("menuControls"));
    m_pActShowControls = m_pControlDock->toggleViewAction();
    m_pActShowControls->setText(tr("&Show Controls"));
    m_pActShowControls->setObjectName(QStringLiteral("actionShowControls"));
    m_pActShowControls->setShortcut(QKeySequence(Qt::Key_F9));
    addAction(m_pActShowControls);
    menu->addAction(m_pActShowControls);
    menu->addSeparator();
    auto* group = new QActionGroup(this);
    const std::pair<PanelPlace, QString> kPlaces[] = {{PanelPlace::Top, tr("At the &Top")},
                                                      {PanelPlace::Left, tr("At the &Left")},
                                                      {PanelPlace::Right, tr("At the &Right")},
                                                      {PanelPlace::Floating, tr("&Floating")}};
    for (const auto& [place, text] : kPlaces) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QStringLiteral("actionControls") + PanelPlaceName(place));
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, place = place] { PlaceControls(place); });
        m_placeActions.push_back(action);
    }
    connect(m_pControlDock, &CControlDock::PlaceChanged, this, [this] {
        UpdateControls();
        RememberControlPlace();
    });
    connect(m_pControlDock, &QDockWidget::visibilityChanged, this,
            [this] { RememberControlPlace(); });
    // Where the floating panel's window lies, for the next time it floats.
    connect(m_pControlDock, &CControlDock::FloatingMoved, this, [this] {
        if (m_pSettings && isVisible()) {
            m_pSettings->setValue(kFloatingKey, m_pControlDock->saveGeometry());
        }
    });
}

void CImbricaDlg::PlaceControls(PanelPlace place) {
    m_pControlDock->PlaceAt(place);
}

void CImbricaDlg::RememberControlPlace() {
    // Hiding the whole window (closing it) is not hiding the panel.
    if (!m_pSettings || !isVisible()) {
        return;
    }
    m_pSettings->setValue(kPlaceKey, PanelPlaceName(m_pControlDock->Place()));
    m_pSettings->setValue(kShownKey, !m_pControlDock->isHidden());
}

void CImbricaDlg::RestoreControlPlace() {
    if (!m_pSettings || !m_pSettings->contains(kPlaceKey)) {
        return;
    }
    m_pControlDock->PlaceAt(PanelPlaceOf(m_pSettings->value(kPlaceKey).toString()),
                            m_pSettings->value(kFloatingKey).toByteArray());
    if (!m_pSettings->value(kShownKey, true).toBool()) {
        m_pControlDock->hide();
    }
}

FittedSizes CImbricaDlg::FittedStart() const {
    // A clip's frame bar takes its height from the room the picture has.
    const int bar = m_pFrameBar && !m_pFrameBar->isHidden() ? m_pFrameBar->sizeHint().height() : 0;
    FittedSizes start{m_rectWindow.size() + QSize(0, bar), QSize(m_nAreaWidth, m_nAreaHeight)};
    // The window starts with the panel docked at the top. Anywhere else the panel gives back
    // the height it took there.
    const PanelPlace place = m_pControlDock->Place();
    const bool shown = !m_pControlDock->isHidden();
    const int separator = m_pDockHost->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent,
                                                            nullptr, m_pDockHost);
    const QSize room = AvailableClientSize();
    if (shown && place == PanelPlace::Top) {
        // On a screen narrower than the panel the dock adds the scroll bar across under it.
        int dock = m_nDockStartHeight - separator;
        if (room.width() < m_pControlDock->Scroller()->widget()->width()) {
            dock += m_pControlDock->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        }
        // On a screen too low for the whole panel and a share of picture the panel gives up
        // the height it would take beyond its share.
        const int hostRoom = room.height() - m_pMenuBar->height() - m_pStatusBar->height();
        const int most = std::min(dock, CControlDock::MostOf(hostRoom));
        start.window.rheight() += most - (m_nDockStartHeight - separator);
        return start;
    }
    start.window.rheight() -= m_nDockStartHeight;
    if (!shown || place == PanelPlace::Floating) {
        return start;
    }
    // At a side the panel takes its width from the start area, and the window is as high as
    // the folded panel where it is higher than the picture's side.
    // On a screen too narrow for the whole panel and a share of picture it takes its share.
    const int across =
        std::min(m_pControlDock->sizeHint().width(), CControlDock::MostOf(room.width())) +
        separator;
    start.imageArea.rwidth() = std::max(1, start.imageArea.width() - across);
    const int high =
        m_pMenuBar->height() + m_pStatusBar->height() + m_pControlDock->sizeHint().height();
    if (high > start.window.height()) {
        start.imageArea.rheight() += high - start.window.height();
        start.window.rheight() = high;
    }
    return start;
}

}  // namespace imbrica
