// SPDX-License-Identifier: GPL-3.0-or-later
// The frame around the control panel: the menu bar and what its entries do, the status bar,
// and the keys the window itself answers.
#include <QAbstractButton>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>

#include "app/AboutDlg.h"
#include "app/ControlDock.h"
#include "app/ControlIds.h"
#include "app/DialogTemplate.h"
#include "app/ImbricaDlg.h"
#include "app/RulesPage.h"
#include "app/StatusField.h"

namespace imbrica {

namespace {

// The command id of the about entry.
constexpr int kAboutCommand = 16;

}  // namespace

void CImbricaDlg::CreateFrame(QSize templateClient, const QRect& imageArea) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pMenuBar = new QMenuBar(this);
    m_pMenuBar->setObjectName(QStringLiteral("menuBar"));
    layout->setMenuBar(m_pMenuBar);
    m_actions = CreateMainMenu(m_pMenuBar, this);

    // Between the menu bar and the status bar: the control panel in its dock (at the top, its
    // template place, unless the user moves it) and the picture, which takes the rest.
    m_pDockHost = new QMainWindow(this);
    // A main window is a window of its own unless told to be a widget inside this one.
    m_pDockHost->setWindowFlags(Qt::Widget);
    m_pDockHost->setObjectName(QStringLiteral("dockHost"));
    m_pDockHost->setAnimated(false);
    m_pDockHost->setDockOptions({});
    // Its own menu of docks would only repeat the View menu's entry, and a right click beside
    // the picture would leave it open over the window; the click goes on to the window.
    m_pDockHost->setContextMenuPolicy(Qt::NoContextMenu);
    // Folded at a side, the "New vexel" group goes under the rest.
    m_pControlDock = new CControlDock(m_pPanel, Control(kNewVexelGroup)->x(), m_pDockHost);
    m_pDockHost->addDockWidget(Qt::TopDockWidgetArea, m_pControlDock);
    auto* central = new QWidget(m_pDockHost);
    central->setObjectName(QStringLiteral("pictureSide"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The image area keeps the template's margins to the window's edges and takes all the
    // room the panel leaves.
    m_pImageArea->setParent(central);
    auto* areaRow = new QHBoxLayout;
    // The handle between the docked panel and the picture takes its height from the margin
    // above the area, so that the area stays at its template place.
    const int handle = m_pDockHost->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent,
                                                         nullptr, m_pDockHost);
    areaRow->setContentsMargins(imageArea.left(),
                                std::max(0, imageArea.top() - m_pPanel->height() - handle),
                                templateClient.width() - imageArea.right() - 1,
                                templateClient.height() - imageArea.bottom() - 1);
    areaRow->addWidget(m_pImageArea);
    column->addLayout(areaRow, 1);
    CreateFrameBar(column);
    m_pDockHost->setCentralWidget(central);
    layout->addWidget(m_pDockHost, 1);

    m_pStatusBar = new QStatusBar(this);
    m_pStatusBar->setObjectName(QStringLiteral("statusBar"));
    // Every field, the message first, lies side by side in one row that spans the bar, so no
    // field is ever painted over another: each gives way with an ellipsis and tells its whole
    // text in its tooltip. The bar keeps the message as its current one (menu entries' tips
    // pass through it too) and the message field shows whatever it holds.
    m_pStatusFields = new QWidget(m_pStatusBar);
    m_pStatusFields->setObjectName(QStringLiteral("statusFields"));
    auto* fields = new QHBoxLayout(m_pStatusFields);
    fields->setContentsMargins(0, 0, 0, 0);
    m_pStatusBar->addPermanentWidget(m_pStatusFields, 1);
    m_pMessageField = new CStatusField(Qt::ElideMiddle, 16, m_pStatusFields);
    m_pMessageField->setObjectName(QStringLiteral("messageField"));
    fields->addWidget(m_pMessageField, 1);
    connect(m_pStatusBar, &QStatusBar::messageChanged, m_pMessageField, &QLabel::setText);
    // A clip's frame number and time, first of the fields after the message.
    m_pFrameLabel = new CStatusField(Qt::ElideRight, 4, m_pStatusFields);
    m_pFrameLabel->setObjectName(QStringLiteral("frameField"));
    AddStatusField(m_pFrameLabel);
    UpdateClipControls();
    layout->addWidget(m_pStatusBar);

    // The start size: the template's client area between the menu bar and the status bar.
    // Afterwards the window can be made smaller: the panel then scrolls in its dock.
    m_pImageArea->setFixedSize(imageArea.size());
    m_pControlDock->widget()->setFixedSize(m_pPanel->size());
    m_pDockHost->layout()->activate();
    layout->activate();
    resize(layout->totalMinimumSize());
    // However small the window is made, the area keeps room for some of the picture beside
    // both scroll bars, so that the zoom the status bar shows is never that of nothing.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pImageArea);
    m_pImageArea->setMinimumSize(3 * scrollBar, 3 * scrollBar);
    m_pImageArea->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_pControlDock->widget()->setMinimumSize(1, 1);
    m_pControlDock->widget()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The panel's host and the window's layout keep the sizes they measured until told they
    // changed; without this the window would keep its start size as its smallest.
    central->updateGeometry();
    m_pControlDock->updateGeometry();
    m_pDockHost->layout()->invalidate();
    m_pDockHost->updateGeometry();
    layout->invalidate();
    layout->activate();
    // The window is not shown yet: the panel's host is laid out now, so that the start places
    // can be read.
    m_pDockHost->layout()->setGeometry(m_pDockHost->rect());
    central->layout()->setGeometry(central->rect());
}

void CImbricaDlg::ConnectActions() {
    ConnectMenuButtons();
    connect(m_actions.crop, &QAction::triggered, this, [this] { CropToSelection(); });
    connect(m_actions.discardSelection, &QAction::triggered, this, [this] { DiscardSelection(); });
    connect(m_actions.saveViewAs, &QAction::triggered, this, [this] { OnSaveViewAs(); });
    connect(m_actions.quit, &QAction::triggered, this, &QWidget::close);
    connect(m_actions.about, &QAction::triggered, this, [this] { OnSysCommand(kAboutCommand); });
    connect(m_actions.rules, &QAction::triggered, this, [this] {
        if (!QDesktopServices::openUrl(RulesPageUrl())) {
            ShowStatusMessage(tr("Cannot open %1").arg(QString::fromStdString(RulesPagePath())));
        }
    });
}

void CImbricaDlg::OnSysCommand(int commandId) {
    if ((commandId & ~0xF) == kAboutCommand) {
        CAboutDlg about(this);
        about.exec();
    }
}

void CImbricaDlg::ShowStatusMessage(const QString& text) {
    m_pStatusBar->showMessage(text);
}

void CImbricaDlg::ReportFrame(const QString& what) {
    ShowStatusMessage(tr("%1: %2 \u00d7 %3 pixels")
                          .arg(what)
                          .arg(m_pFrameSource->Width())
                          .arg(m_pFrameSource->Height()));
}

void CImbricaDlg::AddStatusField(QWidget* field) {
    // A label's minimum is its whole text: without a smaller one, a long readout or measures
    // line would widen the window instead of being cut at its edge. A status field has its own.
    if (field->minimumWidth() == 0 && !qobject_cast<CStatusField*>(field)) {
        field->setMinimumWidth(field->fontMetrics().averageCharWidth() * 8);
    }
    m_pStatusFields->layout()->addWidget(field);
}

void CImbricaDlg::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // A focused push button takes Enter as a click, an edit as the end of its input;
            // the window itself never closes on it.
            QWidget* focus = focusWidget();
            if (auto* button = qobject_cast<QPushButton*>(focus)) {
                if (button->isEnabled()) {
                    button->click();
                }
            } else if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
                if (edit->isEnabled() && !edit->isReadOnly()) {
                    CommitEditById(edit->objectName().mid(2).toInt());
                }
            }
            return;
        }
        case Qt::Key_Escape: {
            // In an edit Escape takes back what was typed; elsewhere it drops the selection.
            // It never closes the window.
            auto* edit = qobject_cast<QLineEdit*>(focusWidget());
            if (edit && edit->isEnabled() && !edit->isReadOnly() &&
                RevertEdit(edit->objectName().mid(2).toInt())) {
                return;
            }
            DiscardSelection();
            return;
        }
        default:
            QDialog::keyPressEvent(event);
    }
}

}  // namespace imbrica
