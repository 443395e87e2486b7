// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

namespace imbrica {

// The about box (template 100): picture, version, credit line, build line and features.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

private:
    void OnInitDialog();
};

}  // namespace imbrica
