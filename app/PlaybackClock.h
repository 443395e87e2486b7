// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>

namespace imbrica {

// Which frame is due while a clip plays: frames follow one another at the clip's rate from
// the moment playback started, so a view slower than the rate skips the frames it had no time
// for instead of falling behind. Times are seconds on any steady clock.
class CPlaybackClock {
public:
    void Start(int64_t index, double now, double framesPerSecond) {
        m_nStart = index;
        m_start = now;
        m_rate = framesPerSecond > 0 ? framesPerSecond : 25;
    }
    int64_t Due(double now) const {
        return m_nStart + int64_t(std::floor((now - m_start) * m_rate + 1e-9));
    }
    // How long until the frame after `index` is due; 0 when it is due already.
    double UntilAfter(int64_t index, double now) const {
        const double next = m_start + double(index + 1 - m_nStart) / m_rate;
        return next > now ? next - now : 0;
    }
    double Rate() const { return m_rate; }

private:
    int64_t m_nStart = 0;
    double m_start = 0;
    double m_rate = 25;
};

}  // namespace imbrica
