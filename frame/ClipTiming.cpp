// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/ClipTiming.h"

#include <initializer_list>

extern "C" {
#include <libavformat/avformat.h>
}

namespace imbrica {

double StreamFrameRate(const AVStream& stream) {
    for (const AVRational rate : {stream.avg_frame_rate, stream.r_frame_rate}) {
        // An unset rate is 0/0, so both parts are checked before av_q2d divides them; 30000/1001
        // gives about 29.97.
        if (rate.num > 0 && rate.den > 0) {
            return av_q2d(rate);
        }
    }
    return 0;
}

double StatedDuration(const AVFormatContext& format, int stream) {
    if (format.duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) {
        return 0;
    }
    if (format.duration > 0) {
        return double(format.duration) / AV_TIME_BASE;
    }
    const AVStream& s = *format.streams[stream];
    // The stream counts in its own time base: 180000 ticks of 1/90000 make 2 seconds. An unset
    // duration is AV_NOPTS_VALUE, which is negative and so gives 0.
    return s.duration > 0 ? double(s.duration) * av_q2d(s.time_base) : 0;
}

}  // namespace imbrica
