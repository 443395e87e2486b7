// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct AVFormatContext;
struct AVStream;

namespace imbrica {

// A clip's pictures a second and length in seconds, as its container states them; 0 for what
// it does not state.
struct ClipTiming {
    double frameRate = 0;
    double duration = 0;
};

// The stream's average rate, else its base rate; 0 when it states neither.
double StreamFrameRate(const AVStream& stream);
// The container's length, else the stream's; 0 when neither is stated. A length FFmpeg only
// guessed from the file's size and bit rate is not stated: it can be far off.
double StatedDuration(const AVFormatContext& format, int stream);

}  // namespace imbrica
