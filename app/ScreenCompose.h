// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/ZoomModel.h"

namespace imbrica {

class CBlockPool;

// Screen rows: 32-bit words 0xffRRGGBB, `stride` words a row.
struct ScreenRows {
    uint32_t* pixels = nullptr;
    ptrdiff_t stride = 0;
};

// The display buffer of a width x height picture: top-row-first blue-green-red rows of
// `stride` bytes.
struct DisplayRows {
    uint8_t* bytes = nullptr;
    ptrdiff_t stride = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The screen image's size for a picture at a zoom: the reduced picture when the zoom reduces,
// else the picture at 100% (a magnified picture is drawn from it a part at a time).
int32_t ScreenImageLength(int32_t frameLength, Zoom zoom);

// Screen rows y0 .. y1 - 1 of the picture at 100%: blue, green, red become 0xffRRGGBB.
void ConvertDisplayRows(const DisplayRows& display, ScreenRows screen, int32_t y0, int32_t y1);

// Screen rows r0 .. r1 - 1 of the picture reduced to `zoom` (which must reduce): each screen
// pixel is the mean of the frame pixels averaged into it (ReducedPixelOf on both axes),
// rounded half up, channel by channel.
void ReduceDisplayRows(const DisplayRows& display, Zoom zoom, ScreenRows screen, int32_t r0,
                       int32_t r1);

// One composition, in bands of rows spread over the pool's threads (the bytes do not depend on
// how many): when `pixels` is given, its image (grey: one byte a pixel; colour: blue-green-red
// rows without padding) is written into the display buffer first, band by band, as the
// display fill does; then the screen image at `zoom` is made from the display rows, each band
// while its rows are still in the cache. The screen rows hold ScreenImageLength of both sides.
void ComposeScreen(const DisplayRows& display, const uint8_t* pixels, bool grey, Zoom zoom,
                   ScreenRows screen, CBlockPool& pool);

// The pool the compositions run on; its thread count is every core unless set.
CBlockPool& DisplayPool();

}  // namespace imbrica
