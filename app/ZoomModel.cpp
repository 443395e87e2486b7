// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ZoomModel.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace imbrica {

namespace {

// Products of a screen position (below 2^22), a numerator and a denominator (each below 2^17)
// need more than 32 bits; 128 bits leave no doubt.
using Wide = __int128;

int64_t FloorDiv(Wide a, Wide b) {
    Wide q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return int64_t(q);
}

int64_t CeilDiv(Wide a, Wide b) {
    return -FloorDiv(-a, b);
}

int32_t Clamp(int64_t v, int64_t low, int64_t high) {
    return int32_t(std::clamp(v, low, high));
}

// The steps of Zoom In and Zoom Out: about a factor of 1.4 apart, each a simple fraction, so
// that blocks at a step stay regular on the screen.
constexpr Zoom kSteps[] = {{1, 16}, {1, 12}, {1, 8},  {1, 6},  {1, 4}, {1, 3}, {1, 2},
                           {2, 3},  {1, 1},  {3, 2},  {2, 1},  {3, 1}, {4, 1}, {6, 1},
                           {8, 1},  {12, 1}, {16, 1}, {24, 1}, {32, 1}};

}  // namespace

Zoom Zoom::Of(int64_t num, int64_t den) {
    const int64_t g = std::gcd(num, den);
    return {int32_t(num / g), int32_t(den / g)};
}

int32_t ScreenLength(int32_t frameLength, Zoom zoom) {
    // ceil(W s - 1/2) = ceil((2 W num - den) / (2 den))
    const int64_t length = CeilDiv(Wide(2) * zoom.num * frameLength - zoom.den, Wide(2) * zoom.den);
    return int32_t(std::max<int64_t>(1, length));
}

int32_t FramePixelAt(int32_t screenPixel, int32_t frameLength, Zoom zoom) {
    // floor((c + 1/2) / s) = floor((2c + 1) den / (2 num))
    const int64_t x = FloorDiv(Wide(2 * int64_t{screenPixel} + 1) * zoom.den, Wide(2) * zoom.num);
    return Clamp(x, 0, frameLength - 1);
}

int32_t ReducedPixelOf(int32_t framePixel, int32_t frameLength, Zoom zoom) {
    // floor((x + 1/2) s) = floor((2x + 1) num / (2 den))
    const int64_t c = FloorDiv(Wide(2 * int64_t{framePixel} + 1) * zoom.num, Wide(2) * zoom.den);
    return Clamp(c, 0, ScreenLength(frameLength, zoom) - 1);
}

int32_t ScreenEdge(int32_t frameEdge, int32_t frameLength, Zoom zoom) {
    const int32_t length = ScreenLength(frameLength, zoom);
    if (frameEdge >= frameLength) {
        return length;
    }
    // The first c with floor((c + 1/2) / s) >= x: c >= x s - 1/2.
    const int64_t c = CeilDiv(Wide(2) * zoom.num * frameEdge - zoom.den, Wide(2) * zoom.den);
    return Clamp(c, 0, length);
}

int32_t FrameEdgeAt(int32_t screenPixel, int32_t frameLength, Zoom zoom) {
    // round(c / s) = floor((2 c den + num) / (2 num)), halves upwards
    const int64_t x = FloorDiv(Wide(2) * screenPixel * zoom.den + zoom.num, Wide(2) * zoom.num);
    return Clamp(x, 0, frameLength);
}

Zoom FitZoom(int32_t frameWidth, int32_t frameHeight, int32_t areaWidth, int32_t areaHeight) {
    if (frameWidth <= 0 || frameHeight <= 0) {
        return {1, 1};
    }
    if (areaWidth <= 0 || areaHeight <= 0) {
        return kMinZoom;
    }
    // min(aw / W, ah / H): at aw / W the screen length is exactly aw.
    Zoom fit = Zoom::Of(areaWidth, frameWidth);
    const Zoom byHeight = Zoom::Of(areaHeight, frameHeight);
    if (byHeight < fit) {
        fit = byHeight;
    }
    if (Zoom{1, 1} < fit) {
        return {1, 1};
    }
    return fit < kMinZoom ? kMinZoom : fit;
}

Zoom FitZoomWhole(int32_t frameWidth, int32_t frameHeight, int32_t areaWidth, int32_t areaHeight) {
    const Zoom fit = FitZoom(frameWidth, frameHeight, areaWidth, areaHeight);
    if (fit != Zoom{1, 1} || frameWidth <= 0 || frameHeight <= 0) {
        return fit;
    }
    // At a whole factor n the picture is exactly n W x n H screen pixels.
    const int32_t factor =
        std::min({areaWidth / frameWidth, areaHeight / frameHeight, kMaxZoom.num});
    return {std::max(factor, 1), 1};
}

Zoom ZoomInStep(Zoom zoom) {
    for (const Zoom& step : kSteps) {
        if (zoom < step) {
            return step;
        }
    }
    return kMaxZoom;
}

Zoom ZoomOutStep(Zoom zoom) {
    for (auto step = std::rbegin(kSteps); step != std::rend(kSteps); ++step) {
        if (*step < zoom) {
            return *step;
        }
    }
    return kMinZoom;
}

int32_t AnchoredScroll(int32_t scroll, int32_t pointer, int32_t viewport, int32_t frameLength,
                       Zoom from, Zoom to) {
    const int64_t c = int64_t{scroll} + pointer;
    const int32_t x = FramePixelAt(int32_t(c), frameLength, from);
    int64_t target = 0;
    if (to.Reduces()) {
        target = ReducedPixelOf(x, frameLength, to);
    } else {
        // The new screen pixel holding the point (c + 1/2) / from, kept on frame pixel x.
        target = FloorDiv(Wide(2 * c + 1) * from.den * to.num, Wide(2) * from.num * to.den);
        target = std::clamp<int64_t>(target, ScreenEdge(x, frameLength, to),
                                     ScreenEdge(x + 1, frameLength, to) - 1);
    }
    const int64_t range = std::max(0, ScreenLength(frameLength, to) - viewport);
    return Clamp(target - pointer, 0, range);
}

}  // namespace imbrica
