// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "vexel/ApproximationKernels.h"

namespace imbrica {

// One approximation united over every shift a blockHeight x blockWidth block allows, with the
// bytes the shifts give when they are done one after the other (vertical shift in the outer
// loop, horizontal in the inner), each approximating into result and merging its blocks:
// - shiftUnion (width x height bytes, every one written) becomes 255 at every pixel that some
//   shift leaves white inside one of its blocks and 0 elsewhere;
// - result holds at each pixel the value of the last shift whose blocks cover it (so the
//   whole grid of the last shift holds its approximation), and keeps its bytes where no
//   shift's block lies.
// The source is 8-bit, rows of width bytes without padding; block sizes 1 to 16. Returns false,
// having written nothing, when its working memory cannot be had.
bool UniteShifts(const uint8_t* source, uint8_t* result, uint8_t* shiftUnion, int32_t width,
                 int32_t height, int32_t blockHeight, int32_t blockWidth, uint8_t threshold,
                 Approximation kind);

// For each coordinate v of a side of `size` pixels with block starts 0 .. positions - 1 of
// `block` pixels: the covering start whose residue modulo block is largest, that is the start
// of the last shift in loop order whose block covers v; -1 where none covers it.
void LastCovering(int32_t* last, int32_t size, int32_t positions, int32_t block);

// The black pixels of that union in rows 0 .. bottom - 1, columns 0 .. right - 1, counted from
// its rows of bits without writing an image. False when the working memory cannot be had.
bool CountShiftUnionBlack(const uint8_t* source, int32_t width, int32_t height, int32_t blockHeight,
                          int32_t blockWidth, uint8_t threshold, Approximation kind, int32_t bottom,
                          int32_t right, int64_t& black);

}  // namespace imbrica
