// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <cstdint>

#include "app/ScreenCompose.h"

namespace imbrica {

// The one place where plain pixel buffers meet Qt images.

// A QImage that reads (does not own or copy) top-row-first blue-green-red rows of `stride`
// bytes; the buffer must outlive it. Null when the size is not positive.
QImage WrapBgrRows(const uint8_t* rows, int32_t width, int32_t height, int64_t stride);

// The drawable copy of an image in the format the screen paints fastest (32-bit RGB); null
// when the memory for it cannot be had.
QImage ToScreenImage(const QImage& image);

// The same, written into `screen` when it already has the size and format, so that each
// composition of a frame size reuses the memory of the last one. False when the memory for a
// new image cannot be had; `screen` is then left as it was.
bool UpdateScreenImage(const QImage& image, QImage& screen);

// Makes `screen` a 32-bit RGB image of `size`, keeping it (and its memory) when it already is
// one and is not shared. False when the memory for a new image cannot be had; `screen` is then
// left as it was.
bool PrepareScreenImage(QSize size, QImage& screen);

// The rows of a 32-bit RGB image for the composition to write.
ScreenRows ScreenRowsOf(QImage& screen);

}  // namespace imbrica
