// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

#include "colour/ChannelOrder.h"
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

// The number of blocks of kProgressBlock pixels, the last one possibly short.
int64_t ProgressBlockCount(int32_t pixelCount);

// Fills planes[s][0 .. pixelCount - 1] with attribute s (slot number - 1) for all nine at once,
// in one pass over the pixels (their bytes in the given order), on the kernels and threads of
// the current settings. Calls blockDone(j) from the calling thread for j = 0, 1, ... in order,
// each once block j (pixels j * kProgressBlock onwards) is finished in all nine planes; nothing
// at all when pixelCount <= 0. A null plane is not wanted: its attribute is not stored (nor
// computed where the kernels compute each attribute apart).
void RunAllConversions(const uint8_t* pixels, uint8_t* const planes[9], int32_t pixelCount,
                       const std::function<void(int64_t)>& blockDone,
                       ChannelOrder order = ChannelOrder::Bgr);

}  // namespace imbrica
