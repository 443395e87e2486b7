// SPDX-License-Identifier: GPL-3.0-or-later
// The frame around the control panel: the menu bar and what its entries do, the status bar,
// and the keys the window itself answers.
#include <QAbstractButton>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStatusBar>

#include "app/AboutDlg.h"
#include "app/DialogTemplate.h"
#include "app/ImbricaDlg.h"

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

    layout->addWidget(m_pPanel, 0, Qt::AlignLeft | Qt::AlignTop);
    // The image area keeps the template's margins to the window's edges and takes all the
    // room the panel leaves.
    m_pImageArea->setParent(this);
    auto* areaRow = new QHBoxLayout;
    areaRow->setContentsMargins(imageArea.left(), imageArea.top() - m_pPanel->height(),
                                templateClient.width() - imageArea.right() - 1,
                                templateClient.height() - imageArea.bottom() - 1);
    areaRow->addWidget(m_pImageArea);
    layout->addLayout(areaRow, 1);
    CreateFrameBar(layout);

    m_pStatusBar = new QStatusBar(this);
    m_pStatusBar->setObjectName(QStringLiteral("statusBar"));
    m_pStatusFields = new QWidget(m_pStatusBar);
    m_pStatusFields->setObjectName(QStringLiteral("statusFields"));
    auto* fields = new QHBoxLayout(m_pStatusFields);
    fields->setContentsMargins(0, 0, 0, 0);
    m_pStatusBar->addPermanentWidget(m_pStatusFields);
    // A clip's frame number and time, first of the fields.
    m_pFrameLabel = new QLabel(m_pStatusFields);
    m_pFrameLabel->setObjectName(QStringLiteral("frameField"));
    AddStatusField(m_pFrameLabel);
    UpdateClipControls();
    layout->addWidget(m_pStatusBar);

    // The start size: the template's client area between the menu bar and the status bar.
    m_pImageArea->setFixedSize(imageArea.size());
    layout->activate();
    resize(layout->totalMinimumSize());
    m_pImageArea->setMinimumSize(1, 1);
    m_pImageArea->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    layout->activate();
}

void CImbricaDlg::ConnectActions() {
    ConnectMenuButtons();
    connect(m_actions.crop, &QAction::triggered, this, [this] { CropToSelection(); });
    connect(m_actions.discardSelection, &QAction::triggered, this, [this] { DiscardSelection(); });
    connect(m_actions.saveViewAs, &QAction::triggered, this, [this] { OnSaveViewAs(); });
    connect(m_actions.quit, &QAction::triggered, this, &QWidget::close);
    connect(m_actions.about, &QAction::triggered, this, [this] { OnSysCommand(kAboutCommand); });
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
    // line would widen the window instead of being cut at its edge.
    if (field->minimumWidth() == 0) {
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
