// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSlider>

namespace imbrica {

// A slider whose tick marks are drawn in the palette's text colour, half blended into the
// window's, so that they show on light and dark desktops alike (a style may draw them in a
// shade of the background that a dark palette makes all but invisible).
class CTickedSlider : public QSlider {
    Q_OBJECT
public:
    explicit CTickedSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The colour the ticks are drawn in.
    QColor TickColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace imbrica
