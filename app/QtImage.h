#pragma once

#include <QImage>
#include <cstdint>

namespace imbrica {

// The one place where plain pixel buffers meet Qt images.

// A QImage that reads (does not own or copy) top-row-first blue-green-red rows of `stride`
// bytes; the buffer must outlive it. Null when the size is not positive.
QImage WrapBgrRows(const uint8_t* rows, int32_t width, int32_t height, int64_t stride);

// The drawable copy of an image in the format the screen paints fastest (32-bit RGB); null
// when the memory for it cannot be had.
QImage ToScreenImage(const QImage& image);

// Top-row-first blue-green-red rows without padding, copied out of any image.
void CopyToBgrRows(const QImage& image, uint8_t* rows);

}  // namespace imbrica
