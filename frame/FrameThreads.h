// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

namespace imbrica {

// Threads the frame's own work uses (the conversion of a decoded picture, "x 2"), the calling
// thread included; 0, the default, means every core.
void SetFrameThreads(int count);
// The bytes a row range's thread must have to write: 1 MiB unless set (tests lower it, so that
// small pictures are split as large ones are). 0 restores it.
void SetRowRangeGrain(int64_t bytes);
// The number in use now (at least 1).
int FrameThreads();

// Runs work(first, end) over consecutive row ranges covering 0 .. rows - 1 on up to
// FrameThreads() threads, the calling thread taking the first range. A thread is started only
// for each grain of bytes the rows write (bytesPerRow each): below that its start costs more
// than it saves, and small pictures are done on the calling thread alone. Where the system
// cannot start a thread the calling thread does that range too, so the work is always done in
// full.
void ForEachRowRange(int64_t rows, int64_t bytesPerRow,
                     const std::function<void(int64_t, int64_t)>& work);

}  // namespace imbrica
