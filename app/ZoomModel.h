// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace imbrica {

// A zoom factor s = num / den in lowest terms: one frame pixel spans s screen pixels. Kept as
// a fraction so that every mapping between frame and screen pixels is exact, at 1/3 as at 7x.
struct Zoom {
    int32_t num = 1;
    int32_t den = 1;

    // The fraction in lowest terms; num and den must be positive.
    static Zoom Of(int64_t num, int64_t den);
    double Factor() const { return double(num) / double(den); }
    bool Magnifies() const { return num > den; }
    bool Reduces() const { return num < den; }
    bool operator==(const Zoom&) const = default;
    bool operator<(const Zoom& other) const {
        return int64_t{num} * other.den < int64_t{other.num} * den;
    }
};

constexpr Zoom kMinZoom{1, 16};
constexpr Zoom kMaxZoom{32, 1};

// The picture at zoom s along one axis of `frameLength` pixels (every function takes one axis;
// the window applies them to x and y alike). Frame pixel x covers the screen interval
// [x s, (x + 1) s); screen pixel c covers [c, c + 1), its centre at c + 1/2.
//
// - Screen length: the screen pixels whose centres fall inside the picture,
//   ceil(W s - 1/2), at least 1.
// - Magnifying and the pixel under the pointer: screen pixel c shows the frame pixel that holds
//   its centre, floor((c + 1/2) / s), clamped to the last pixel.
// - Reducing: frame pixel x is averaged into the screen pixel that holds its centre,
//   floor((x + 1/2) s), clamped to the last screen pixel; every frame pixel counts in exactly
//   one screen pixel, and the pixel under the pointer is one of those averaged there.
int32_t ScreenLength(int32_t frameLength, Zoom zoom);
int32_t FramePixelAt(int32_t screenPixel, int32_t frameLength, Zoom zoom);
int32_t ReducedPixelOf(int32_t framePixel, int32_t frameLength, Zoom zoom);

// The first screen pixel showing frame pixel x (x = 0 .. frameLength; frameLength gives the
// screen length): the screen pixels [ScreenEdge(x), ScreenEdge(x + 1)) are those whose pixel
// under the pointer is x, which is where an outline or a grid line along edge x is drawn.
int32_t ScreenEdge(int32_t frameEdge, int32_t frameLength, Zoom zoom);
// The frame edge nearest to the left side of screen pixel c, round(c / s), within
// 0 .. frameLength: where a rectangle's side goes when the pointer drags it to c. It undoes
// ScreenEdge when s >= 1.
int32_t FrameEdgeAt(int32_t screenPixel, int32_t frameLength, Zoom zoom);

// The largest zoom that shows a frame whole within an area of that size, never above 100% and
// never below the smallest zoom.
Zoom FitZoom(int32_t frameWidth, int32_t frameHeight, int32_t areaWidth, int32_t areaHeight);
// What View > Fit shows: FitZoom, but a frame that fits at 100% is magnified by the largest
// whole factor (up to the largest zoom) that still fits, so that its pixels stay square blocks.
Zoom FitZoomWhole(int32_t frameWidth, int32_t frameHeight, int32_t areaWidth, int32_t areaHeight);

// The steps of Zoom In and Zoom Out, 1/16 to 32x: the next step above or below any zoom (one
// from Fit lies between them), or the zoom itself at either end.
Zoom ZoomInStep(Zoom zoom);
Zoom ZoomOutStep(Zoom zoom);

// The scroll offset along one axis at the new zoom that keeps the picture's point under the
// pointer still. `pointer` is the pointer's position in the visible part (the viewport),
// `scroll` the offset of the picture's screen pixel at the viewport's first pixel. The pointer's
// screen pixel stays over the same frame pixel whenever the new zoom magnifies or keeps 100%;
// when it reduces, over the screen pixel that pixel is averaged into. Clamped to the scroll
// range 0 .. newLength - viewport.
int32_t AnchoredScroll(int32_t scroll, int32_t pointer, int32_t viewport, int32_t frameLength,
                       Zoom from, Zoom to);

}  // namespace imbrica
