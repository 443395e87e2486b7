// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace imbrica {

// The name of a colour model ("HSI") written upwards beside the three new-vexel rows of its
// attributes, in the narrow margin left of their check boxes.
class CModelLabel : public QWidget {
    Q_OBJECT
public:
    CModelLabel(const QString& model, QWidget* parent);
    QString Text() const { return m_strText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_strText;
};

}  // namespace imbrica
