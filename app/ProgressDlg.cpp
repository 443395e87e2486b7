// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgressDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QWindow>
#include <cstdint>

#include "app/DialogBuilder.h"
#include "app/DialogTemplate.h"
#include "app/Resources.h"
#include "frame/LabelText.h"

namespace imbrica {

namespace {

// The bar keeps 16-bit ends.
int Word(int value) {
    return int(uint16_t(value));
}

}  // namespace

CProgressDlg::CProgressDlg(unsigned titleString)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      m_nTitleString(titleString == 0 ? 104 : titleString) {}

CProgressDlg::CProgressDlg(const std::string& title) : CProgressDlg(0u) {
    m_strTitle = QString::fromStdString(title);
}

CProgressDlg::~CProgressDlg() {
    if (m_bCreated) {
        DestroyWindow();
    }
}

bool CProgressDlg::Create(QWidget* owner) {
    // The window is not a child of its owner, so disabling the owner leaves it usable.
    m_pOwner = owner ? owner->window() : nullptr;
    if (m_pOwner) {
        m_pOwnerFocus = m_pOwner->focusWidget();
        m_bOwnerWasActive = m_pOwner->isActiveWindow();
    }
    if (m_pOwner && m_pOwner->isEnabled()) {
        m_pOwner->setEnabled(false);
        m_bOwnerDisabled = true;
    }
    if (!OnInitDialog()) {
        ReEnableOwner();
        return false;
    }
    m_bCreated = true;
    if (m_pOwner) {
        move(m_pOwner->mapToGlobal(QPoint(0, 0)));
    }
    show();
    if (m_pOwner && m_pOwner->windowHandle() && windowHandle()) {
        windowHandle()->setTransientParent(m_pOwner->windowHandle());
    }
    return true;
}

bool CProgressDlg::OnInitDialog() {
    const BuiltDialog built = BuildDialog(this, ProgressTemplate());
    m_progressBar = qobject_cast<QProgressBar*>(built.byId.at(1003));
    m_pPercent = qobject_cast<QLabel*>(built.byId.at(1004));
    m_pStatus = qobject_cast<QLabel*>(built.byId.at(1005));
    if (!m_progressBar || !m_pPercent || !m_pStatus) {
        return false;
    }
    setFixedSize(built.clientSize);
    m_progressBar->setRange(Word(m_nRangeLow), Word(m_nRangeHigh));
    m_progressBar->setValue(Word(m_nRangeLow));
    setWindowTitle(m_strTitle.isEmpty() ? LoadResourceString(m_nTitleString) : m_strTitle);
    return true;
}


void CProgressDlg::SetStatusText(const std::string& text) {
    if (!m_pStatus) {
        return;
    }
    // The status has a line for each part (the summary, then the file name): each line is cut
    // to the label's width rather than wrapped, so the second line is never pushed out of
    // sight; the whole text is in the tooltip.
    const QString full = QString::fromStdString(LabelText(text));
    const QFontMetrics metrics(m_pStatus->font());
    const int width = m_pStatus->contentsRect().width();
    QStringList lines = full.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // A file name keeps its start and its end; a sentence its start.
        lines[i] = metrics.elidedText(lines[i], i == 0 ? Qt::ElideRight : Qt::ElideMiddle, width);
    }
    m_pStatus->setText(lines.join(QLatin1Char('\n')));
    m_pStatus->setToolTip(full == m_pStatus->text() ? QString() : full);
}

void CProgressDlg::SetBarRange(int low, int high) {
    m_nRangeLow = low;
    m_nRangeHigh = high;
    if (m_progressBar) {
        m_progressBar->setRange(Word(low), Word(high));
    }
}

int CProgressDlg::StepBar() {
    PumpWaitingMessages();
    int previous = m_nRangeLow;
    if (m_progressBar) {
        // Past the high end the bar starts again from the low end.
        previous = m_progressBar->value();
        int next = previous + m_nStepSize;
        if (next > m_progressBar->maximum()) {
            next = m_progressBar->minimum();
        }
        m_progressBar->setValue(next);
    }
    ShowPercent(previous + m_nStepSize);
    return previous;
}

void CProgressDlg::Step() {
    StepBar();
}

void CProgressDlg::AddProgress(double amount) {
    m_dAccumulated += amount;
    if (m_dAccumulated - m_dAccumulatedAtStep >= 1.0) {
        StepBar();
        m_dAccumulatedAtStep = m_dAccumulated;
    }
}

QString CProgressDlg::PercentText(int position, int rangeLow, int rangeHigh) {
    // In 64 bits so that no range can overflow; the quotient truncates toward zero as in 32.
    const int64_t span = int64_t{rangeHigh} - rangeLow;
    int64_t percent = span == 0 ? 0 : (int64_t{position} - rangeLow) * 100 / span;
    if (percent != 100) {
        percent %= 100;
    }
    return QString::asprintf("%d%c", int(percent), '%');
}

void CProgressDlg::ShowPercent(int position) {
    if (!m_pPercent) {
        return;
    }
    const QString text = PercentText(position, m_nRangeLow, m_nRangeHigh);
    if (m_pPercent->text() != text) {
        m_pPercent->setText(text);
    }
}

void CProgressDlg::PumpWaitingMessages() {
    if (m_bCreated) {
        QCoreApplication::processEvents();
    }
}

void CProgressDlg::ReEnableOwner() {
    if (m_bOwnerDisabled && m_pOwner) {
        m_pOwner->setEnabled(true);
        if (m_pOwnerFocus && m_pOwnerFocus->isEnabled() && m_pOwnerFocus->window() == m_pOwner) {
            m_pOwnerFocus->setFocus(Qt::OtherFocusReason);
        }
    }
    m_bOwnerDisabled = false;
}

bool CProgressDlg::DestroyWindow() {
    // The progress window took the activation when it was shown; once it is gone the owner
    // takes it back, so its shortcuts and its keyboard focus work again at once.
    const bool giveBackActivation = m_pOwner && (m_bOwnerWasActive || isActiveWindow());
    ReEnableOwner();
    hide();
    if (giveBackActivation && m_pOwner) {
        m_pOwner->activateWindow();
    }
    m_bCreated = false;
    return true;
}

void CProgressDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void CProgressDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
}

}  // namespace imbrica
