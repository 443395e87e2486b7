// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ScreenCompose.h"

#include <algorithm>
#include <vector>

#include "app/DisplayFill.h"
#include "frame/BlockPool.h"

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
                const std::vector<int32_t>& rowStarts, ScreenRows screen, int32_t r0, int32_t r1) {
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

// The frame pixels of every screen pixel along one axis: screen pixel c averages frame pixels
// first[c] .. first[c] + count[c] - 1.
struct Spans {
    std::vector<int32_t> first;
    std::vector<uint16_t> count;
};

Spans SpansOf(const std::vector<int32_t>& starts) {
    Spans spans;
    const size_t length = starts.size() - 1;
    spans.first.assign(starts.begin(), starts.end() - 1);
    spans.count.resize(length);
    for (size_t c = 0; c < length; ++c) {
        spans.count[c] = uint16_t(starts[c + 1] - starts[c]);
    }
    return spans;
}

// (s + n / 2) / n for every pixel count n of a reduction, as a multiplication: with
// m = floor(2^32 / n) + 1, floor(x m / 2^32) = floor(x / n) for every x < 2^32 / n (the error
// x (m n - 2^32) / (n 2^32) stays below 1 / n). A screen pixel covers at most 25 x 25 frame
// pixels at 1/16, so n < 2^10 and x < 256 n.
class Reciprocals {
public:
    explicit Reciprocals(int32_t largest) : m_multipliers(size_t(largest) + 1, 0) {
        for (int32_t n = 1; n <= largest; ++n) {
            m_multipliers[size_t(n)] = (uint64_t{1} << 32) / uint64_t(n) + 1;
        }
    }
    // The rounded mean, halves upwards, of `sum` over n pixels.
    uint32_t Mean(uint32_t sum, uint32_t n) const {
        return uint32_t(((uint64_t{sum} + n / 2) * m_multipliers[n]) >> 32);
    }

private:
    std::vector<uint64_t> m_multipliers;
};

// The reduction of screen rows r0 .. r1 - 1 of a plane of `Channels` bytes a pixel (1: grey,
// each screen pixel three equal bytes; 3: blue, green, red): the frame rows of a screen row are
// summed column by column (16 bits hold 257 rows of 255; at zooms of at least 1/16 a screen
// pixel takes at most 25), then each screen pixel adds its columns' sums and divides by the
// pixel count.
template <int Channels>
void ReduceBand(const uint8_t* plane, ptrdiff_t planeStride, int32_t width, const Spans& columns,
                const Spans& rows, const Reciprocals& reciprocals, ScreenRows screen, int32_t r0,
                int32_t r1) {
    const size_t rowValues = size_t(width) * Channels;
    const size_t screenWidth = columns.first.size();
    std::vector<uint16_t> sums(rowValues);
    for (int32_t r = r0; r < r1; ++r) {
        const int32_t y0 = rows.first[size_t(r)];
        const uint32_t rowCount = rows.count[size_t(r)];
        const uint8_t* in = plane + y0 * planeStride;
        for (size_t i = 0; i < rowValues; ++i) {
            sums[i] = in[i];
        }
        for (uint32_t k = 1; k < rowCount; ++k) {
            in += planeStride;
            for (size_t i = 0; i < rowValues; ++i) {
                sums[i] = uint16_t(sums[i] + in[i]);
            }
        }
        uint32_t* out = screen.pixels + r * screen.stride;
        for (size_t c = 0; c < screenWidth; ++c) {
            const uint16_t* column = sums.data() + size_t(columns.first[c]) * Channels;
            const uint32_t columnCount = columns.count[c];
            const uint32_t n = columnCount * rowCount;
            uint32_t total[Channels] = {};
            for (uint32_t x = 0; x < columnCount; ++x) {
                for (int k = 0; k < Channels; ++k) {
                    total[k] += column[x * Channels + k];
                }
            }
            if constexpr (Channels == 1) {
                const uint32_t v = reciprocals.Mean(total[0], n);
                out[c] = Rgb32(v, v, v);
            } else {
                out[c] = Rgb32(reciprocals.Mean(total[0], n), reciprocals.Mean(total[1], n),
                               reciprocals.Mean(total[2], n));
            }
        }
    }
}

int32_t LargestCount(const Spans& spans) {
    int32_t largest = 1;
    for (uint16_t count : spans.count) {
        largest = std::max<int32_t>(largest, count);
    }
    return largest;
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
    const std::vector<int32_t> rowStarts = ReducedStarts(display.height, zoom);
    const Spans columns = SpansOf(ReducedStarts(display.width, zoom));
    const Spans rows = SpansOf(rowStarts);
    const Reciprocals reciprocals(LargestCount(columns) * LargestCount(rows));
    const int32_t screenHeight = int32_t(rowStarts.size()) - 1;
    // A grey image is reduced from its own plane, a third of the bytes of its display rows.
    const bool fromGrey = pixels && grey;
    const int32_t rowsPerBand = std::max(1, (screenHeight + kReducedBands - 1) / kReducedBands);
    const int64_t bands = (screenHeight + rowsPerBand - 1) / rowsPerBand;
    pool.Run(
        bands,
        [&](int64_t band) {
            const int32_t r0 = int32_t(band) * rowsPerBand;
            const int32_t r1 = std::min(screenHeight, r0 + rowsPerBand);
            fill(rowStarts[size_t(r0)], rowStarts[size_t(r1)]);
            if (fromGrey) {
                ReduceBand<1>(pixels, display.width, display.width, columns, rows, reciprocals,
                              screen, r0, r1);
            } else {
                ReduceBand<3>(display.bytes, display.stride, display.width, columns, rows,
                              reciprocals, screen, r0, r1);
            }
        },
        nothing);
}

CBlockPool& DisplayPool() {
    static CBlockPool pool;
    return pool;
}

}  // namespace imbrica
