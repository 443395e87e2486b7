// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace imbrica {

// A field of the status bar: one line of text that gives way when the bar is narrow. It asks
// for its whole text's width but takes less, then shows the text cut with an ellipsis (at the
// end, or in the middle so that a path keeps its file name); the tooltip and the accessible
// name always give the whole text, so nothing is lost to a screen reader either.
class CStatusField : public QLabel {
    Q_OBJECT
public:
    // `least`: the characters the field keeps however narrow the bar is.
    explicit CStatusField(Qt::TextElideMode elide = Qt::ElideRight, int least = 4,
                          QWidget* parent = nullptr);

    // The text as it is painted at the field's present width.
    QString ShownText() const;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_elide;
    int m_nLeast;
};

}  // namespace imbrica
