// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ScreenCompose.h"

#include <algorithm>
#include <vector>

#include "app/DisplayFill.h"
#include "colour/BlockPool.h"

namespace imbrica {

namespace {

// starts[c] is the first frame pixel averaged into screen pixel c, starts[length] the frame
// length: the frame pixels of c are starts[c] .. starts[c + 1] - 1, since ReducedPixelOf does
// not decrease along the frame.
std::vector<int32_t> ReducedStarts(int32_t frameLength, Zoom zoom) {
    const int32_t length = ScreenLength(frameLength, zoom);
    std::vector<int32_t> starts(size_t(length) + 1, frameLength);
    for (int32_t x = frameLength - 1; x >= 0; --x) {
        starts[size_t(ReducedPixelOf(x, frameLength, zoom))] = x;
    }
    // A screen pixel without frame pixels of its own (not met with zooms of at least 1/16
    // and frames of at least one pixel) starts where the next one does.
    for (int32_t c = length - 1; c >= 0; --c) {
        starts[size_t(c)] = std::min(starts[size_t(c)], starts[size_t(c) + 1]);
    }
    return starts;
}

uint32_t Rgb32(uint32_t blue, uint32_t green, uint32_t red) {
    return 0xff000000u | red << 16 | green << 8 | blue;
}

// Rows per band at 100%, and the number of bands of a reduced picture: enough bands for every
// thread to take several, few enough that each is worth handing out.
constexpr int32_t kRowsPerBand = 32;
constexpr int32_t kReducedBands = 96;

}  // namespace

int32_t ScreenImageLength(int32_t frameLength, Zoom zoom) {
    return zoom.Reduces() ? ScreenLength(frameLength, zoom) : frameLength;
}

void ConvertDisplayRows(const DisplayRows& display, ScreenRows screen, int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
        const uint8_t* in = display.bytes + y * display.stride;
        uint32_t* out = screen.pixels + y * screen.stride;
        for (int32_t x = 0; x < display.width; ++x) {
            out[x] = Rgb32(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
        }
    }
}

namespace {

// The reduction of screen rows r0 .. r1 - 1 with the frame pixel spans of both axes given.
void ReduceRows(const DisplayRows& display, const std::vector<int32_t>& columnStarts,
                const std::vector<int32_t>& rowStarts, ScreenRows screen, int32_t r0,
                int32_t r1) {
    const size_t rowBytes = size_t(display.width) * 3;
    const int32_t screenWidth = int32_t(columnStarts.size()) - 1;
    // The column sums of a screen row's frame rows: at most 17 rows of 255 fit 16 bits at
    // 1/16, but 32 bits leave room for any span.
    std::vector<uint32_t> sums(rowBytes);
    for (int32_t r = r0; r < r1; ++r) {
        const int32_t y0 = rowStarts[size_t(r)];
        const int32_t y1 = rowStarts[size_t(r) + 1];
        std::fill(sums.begin(), sums.end(), 0u);
        for (int32_t y = y0; y < y1; ++y) {
            const uint8_t* in = display.bytes + y * display.stride;
            for (size_t i = 0; i < rowBytes; ++i) {
                sums[i] += in[i];
            }
        }
        uint32_t* out = screen.pixels + r * screen.stride;
        for (int32_t c = 0; c < screenWidth; ++c) {
            const int32_t x0 = columnStarts[size_t(c)];
            const int32_t x1 = columnStarts[size_t(c) + 1];
            uint32_t blue = 0, green = 0, red = 0;
            for (int32_t x = x0; x < x1; ++x) {
                blue += sums[3 * size_t(x)];
                green += sums[3 * size_t(x) + 1];
                red += sums[3 * size_t(x) + 2];
            }
            const uint32_t n = uint32_t(x1 - x0) * uint32_t(y1 - y0);
            if (n == 0) {
                out[c] = Rgb32(0, 0, 0);
                continue;
            }
            // The rounded mean, halves upwards.
            out[c] = Rgb32((blue + n / 2) / n, (green + n / 2) / n, (red + n / 2) / n);
        }
    }
}

}  // namespace

void ReduceDisplayRows(const DisplayRows& display, Zoom zoom, ScreenRows screen, int32_t r0,
                       int32_t r1) {
    ReduceRows(display, ReducedStarts(display.width, zoom), ReducedStarts(display.height, zoom),
               screen, r0, r1);
}

void ComposeScreen(const DisplayRows& display, const uint8_t* pixels, bool grey, Zoom zoom,
                   ScreenRows screen, CBlockPool& pool) {
    if (display.width <= 0 || display.height <= 0) {
        return;
    }
    const size_t pixelRowBytes = size_t(display.width) * (grey ? 1 : 3);
    auto fill = [&](int32_t y0, int32_t y1) {
        if (pixels) {
            FillDisplayRows(display.bytes + y0 * display.stride, display.stride,
                            pixels + size_t(y0) * pixelRowBytes, display.width, y1 - y0, grey);
        }
    };
    const auto nothing = [](int64_t) {};
    if (!zoom.Reduces()) {
        const int64_t bands = (display.height + kRowsPerBand - 1) / kRowsPerBand;
        pool.Run(
            bands,
            [&](int64_t band) {
                const int32_t y0 = int32_t(band) * kRowsPerBand;
                const int32_t y1 = std::min(display.height, y0 + kRowsPerBand);
                fill(y0, y1);
                ConvertDisplayRows(display, screen, y0, y1);
            },
            nothing);
        return;
    }
    const std::vector<int32_t> columnStarts = ReducedStarts(display.width, zoom);
    const std::vector<int32_t> rowStarts = ReducedStarts(display.height, zoom);
    const int32_t screenHeight = int32_t(rowStarts.size()) - 1;
    const int32_t rowsPerBand = std::max(1, (screenHeight + kReducedBands - 1) / kReducedBands);
    const int64_t bands = (screenHeight + rowsPerBand - 1) / rowsPerBand;
    pool.Run(
        bands,
        [&](int64_t band) {
            const int32_t r0 = int32_t(band) * rowsPerBand;
            const int32_t r1 = std::min(screenHeight, r0 + rowsPerBand);
            fill(rowStarts[size_t(r0)], rowStarts[size_t(r1)]);
            ReduceRows(display, columnStarts, rowStarts, screen, r0, r1);
        },
        nothing);
}

CBlockPool& DisplayPool() {
    static CBlockPool pool;
    return pool;
}

}  // namespace imbrica
