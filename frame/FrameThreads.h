// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

namespace imbrica {

// Threads the frame's own work uses (the conversion of a decoded picture, "x 2", and the
// decoders' threads), the calling thread included; 0, the default, means the core pool's count.
void SetFrameThreads(int count);
// The bytes a row range must write to be handed to a thread of its own: 1 MiB unless set (tests
// lower it, so that small pictures are split as large ones are). 0 restores it.
void SetRowRangeGrain(int64_t bytes);
// The number in use now (at least 1).
int FrameThreads();

// Runs work(first, end) over consecutive row ranges covering 0 .. rows - 1, up to
// FrameThreads() of them, on the core pool's threads (frame/BlockPool.h) and the calling one.
// A range is made only for each grain of bytes the rows write (bytesPerRow each): below that
// its hand-over costs more than it saves, and small pictures are done on the calling thread
// alone. Where the pool has no threads to give (a run already going on, none started) the
// calling thread does every range, so the work is always done in full.
void ForEachRowRange(int64_t rows, int64_t bytesPerRow,
                     const std::function<void(int64_t, int64_t)>& work);

}  // namespace imbrica
