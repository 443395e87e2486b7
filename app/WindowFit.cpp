#include "app/WindowFit.h"

#include <algorithm>

namespace imbrica {

FittedSizes FitWindowSizes(QSize startWindow, QSize startArea, QSize frame, QSize limit) {
    const int width = startWindow.width() + std::max(0, frame.width() - startArea.width());
    const int height = startWindow.height() + frame.height() - startArea.height();
    FittedSizes fitted;
    fitted.window = QSize(std::min(width, limit.width()), std::min(height, limit.height()));
    fitted.imageArea = QSize(std::max(0, frame.width() - (width - fitted.window.width())),
                             std::max(0, frame.height() - (height - fitted.window.height())));
    return fitted;
}

}  // namespace imbrica
