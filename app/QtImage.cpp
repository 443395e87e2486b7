#include "app/QtImage.h"

#include <cstring>

namespace imbrica {

QImage WrapBgrRows(const uint8_t* rows, int32_t width, int32_t height, int64_t stride) {
    if (width <= 0 || height <= 0 || rows == nullptr) {
        return {};
    }
    // Format_BGR888 keeps each pixel as the bytes blue, green, red in memory.
    return QImage(rows, width, height, qsizetype(stride), QImage::Format_BGR888);
}

QImage ToScreenImage(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

void CopyToBgrRows(const QImage& image, uint8_t* rows) {
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    const size_t rowBytes = size_t(bgr.width()) * 3;
    for (int y = 0; y < bgr.height(); ++y) {
        std::memcpy(rows + size_t(y) * rowBytes, bgr.constScanLine(y), rowBytes);
    }
}

}  // namespace imbrica
