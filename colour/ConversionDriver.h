#pragma once

#include <cstdint>

#include "frame/Progress.h"

namespace imbrica {

// Pixels a progress report stands for, and the unit of work a thread takes.
inline constexpr int32_t kProgressBlock = 16384;

// The share of 100 percent one report adds: one block of the frame, divided among the nine
// attributes, (1638400.0 / pixels) * (1/9).
double ProgressAmount(int32_t pixelCount);

// Fills out[0 .. pixelCount - 1] with attribute slotIndex (0..8) of the first pixelCount
// pixels, on the kernels and threads of the current settings. Reports ProgressAmount to
// progress (may be null) after pixel 0 and every kProgressBlock pixels, from the calling
// thread, in order; nothing at all when pixelCount <= 0.
void RunConversion(int slotIndex, const uint8_t* bgr, uint8_t* out, int32_t pixelCount,
                   IProgress* progress);

}  // namespace imbrica
