// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QtImage.h"

#include <cstring>

namespace imbrica {

// Moves pictures between raw pixel rows and the 32-bit images that get painted. A wrapped buffer
// is either converted into a new image or written over an existing one of the same size. For a
// composition that writes the pixels itself, PrepareScreenImage comes first and ScreenRowsOf then
// hands out the rows.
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

bool UpdateScreenImage(const QImage& image, QImage& screen) {
    // A shared image is replaced, because scanLine would first copy pixels that are about to be
    // overwritten.
    if (image.format() != QImage::Format_BGR888 || screen.size() != image.size() ||
        screen.format() != QImage::Format_RGB32 || !screen.isDetached()) {
        QImage fresh = ToScreenImage(image);
        if (fresh.isNull()) {
            return false;
        }
        // Assigned only after the null check, so a failure leaves the old picture in place.
        screen = std::move(fresh);
        return true;
    }
    // Blue, green, red bytes become the 32-bit word 0xffRRGGBB.
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const uchar* in = image.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(screen.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Bytes 10, 20, 30 give 0xff1e140a.
            out[x] = 0xff000000u | uint32_t(in[3 * x + 2]) << 16 | uint32_t(in[3 * x + 1]) << 8 |
                     in[3 * x];
        }
    }
    return true;
}

bool PrepareScreenImage(QSize size, QImage& screen) {
    if (screen.size() == size && screen.format() == QImage::Format_RGB32 && screen.isDetached()) {
        return true;
    }
    QImage fresh(size, QImage::Format_RGB32);
    if (fresh.isNull()) {
        return false;
    }
    screen = std::move(fresh);
    return true;
}

ScreenRows ScreenRowsOf(QImage& screen) {
    // The stride counts pixels, not bytes: 2560 bytes a row make 640. On a shared image, bits()
    // would detach it first.
    return {reinterpret_cast<uint32_t*>(screen.bits()), screen.bytesPerLine() / 4};
}

}  // namespace imbrica
