// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TickedSlider.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace imbrica {

// Paints a slider in two layers: its own tick marks first, then the style's groove and handle over
// them. The tick geometry comes from the style's own rectangles for those two parts, so the marks
// follow whichever style is in use.
CTickedSlider::CTickedSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent) {}

QColor CTickedSlider::TickColour() const {
    // An enabled slider takes the active colours even in an inactive window, so its ticks keep
    // their colour when the focus leaves.
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor text = palette().color(group, QPalette::WindowText);
    const QColor window = palette().color(group, QPalette::Window);
    return QColor((text.red() + window.red()) / 2, (text.green() + window.green()) / 2,
                  (text.blue() + window.blue()) / 2);
}

void CTickedSlider::paintEvent(QPaintEvent*) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    // The style draws the groove and the handle where the ticks leave room for them; the
    // ticks are drawn here.
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    QPainter painter(this);
    // An interval of 0 draws no ticks; without this test the loop below would never advance.
    if (tickPosition() != QSlider::NoTicks && tickInterval() > 0 && maximum() > minimum()) {
        const QRect handle =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        const QRect groove =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const bool horizontal = orientation() == Qt::Horizontal;
        const int length = horizontal ? handle.width() : handle.height();
        // The handle's centre travels the widget's length less one handle: at width 200 with a
        // handle of 20, span is 180, and value 50 of 0 to 100 gives 90 + 10 = 100, the middle.
        const int span = (horizontal ? width() : height()) - length;
        // The ticks lie in the room before the groove (above it, or left of it).
        const int depth = std::max(2, (horizontal ? groove.top() : groove.left()) - 1);
        painter.setPen(TickColour());
        for (int value = minimum(); value <= maximum(); value += tickInterval()) {
            const int at = QStyle::sliderPositionFromValue(minimum(), maximum(), value, span,
                                                           option.upsideDown) +
                           length / 2;
            if (horizontal) {
                painter.drawLine(at, std::max(0, groove.top() - 1 - depth), at, groove.top() - 2);
            } else {
                painter.drawLine(std::max(0, groove.left() - 1 - depth), at, groove.left() - 2, at);
            }
        }
    }
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

}  // namespace imbrica
