// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <functional>

namespace imbrica {

// The widget inside the image area that the picture is painted on; its owner paints it all
// (the widget is opaque, so nothing is erased first).
class CImageView : public QWidget {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter& painter, const QRect& exposed)>;
    explicit CImageView(Painter painter, QWidget* parent = nullptr);

signals:
    void Painted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Painter m_painter;
};

}  // namespace imbrica
