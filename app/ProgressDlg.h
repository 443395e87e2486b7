// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPointer>
#include <string>

#include "frame/Progress.h"

class QLabel;
class QProgressBar;

namespace imbrica {

// The small modeless window of long work on the user-interface thread: a status text, a bar
// and its percentage. While it exists its owner is disabled; every step of the bar first
// handles every waiting event, so the windows keep painting. Enter, Esc and the close box do
// nothing: the work cannot be interrupted.
class CProgressDlg : public QDialog, public IProgress {
    Q_OBJECT
public:
    // The title is string resource titleString (0 means 104, "Creating attributes").
    explicit CProgressDlg(unsigned titleString = 0);
    // A title of its own; empty means string 104.
    explicit CProgressDlg(const std::string& title);
    ~CProgressDlg() override;

    // Disables the owner if it is enabled, then creates and shows the window over it.
    bool Create(QWidget* owner);

    void SetStatusText(const std::string& text) override;
    void SetBarRange(int low, int high) override;
    // Handles the waiting events, moves the bar one step and shows its percentage.
    void Step() override;
    // The step, returning the bar's position before it.
    int StepBar();
    // Steps once when at least 1.0 has been added since the last step; the excess is dropped.
    void AddProgress(double amount) override;

    // The label text for a bar position: the share of the range in whole percent, wrapping
    // with the bar except that a full bar reads 100%.
    static QString PercentText(int position, int rangeLow, int rangeHigh);

    // Destroys the window, enabling the owner first.
    bool DestroyWindow();

    bool IsCreated() const { return m_bCreated; }
    bool OwnerDisabled() const { return m_bOwnerDisabled; }

public slots:
    void accept() override {}
    void reject() override {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool OnInitDialog();
    void PumpWaitingMessages();
    void ShowPercent(int position);
    void ReEnableOwner();

    QProgressBar* m_progressBar = nullptr;
    unsigned m_nTitleString = 104;
    QString m_strTitle;
    int m_nRangeLow = 0;
    int m_nRangeHigh = 100;
    int m_nStepSize = 1;
    bool m_bOwnerDisabled = false;
    double m_dAccumulated = 0.0;
    double m_dAccumulatedAtStep = 0.0;

    QPointer<QWidget> m_pOwner;
    // What had the keyboard when the work began: disabling the owner takes the focus away,
    // and it comes back there when the owner is enabled again.
    QPointer<QWidget> m_pOwnerFocus;
    bool m_bOwnerWasActive = false;
    QLabel* m_pPercent = nullptr;
    QLabel* m_pStatus = nullptr;
    bool m_bCreated = false;
};

}  // namespace imbrica
