// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

struct AVFormatContext;

namespace imbrica {

// Where a stream's pictures stand in presentation order, learnt from its packets alone (no
// decoding): every shown picture's presentation time, sorted, and the key frames among them.
// A picture's position is the rank of its time. Usable only when every packet states a time
// and no two share one; otherwise a picture's position cannot be told without decoding.
class CKeyFrames {
public:
    // Reads the stream's packets from where the file stands to its end. False (and nothing is
    // usable) when a packet lacks a presentation time, two share one, or there are none.
    bool Read(AVFormatContext* format, int stream);

    bool Usable() const { return !m_times.empty(); }
    int64_t Count() const { return int64_t(m_times.size()); }

    // The position of the picture shown at `time`; -1 when no packet has that time.
    int64_t PositionOf(int64_t time) const;

    // The last key frame whose position is at most `index`: its position, its presentation
    // time, and a time to seek to that is never later than its decoding time either (for a
    // container whose index goes by decoding time). False when there is none.
    struct Key {
        int64_t position;
        int64_t time;
        int64_t earliest;
    };
    bool KeyAtOrBefore(int64_t index, Key& key) const;

    bool IsKey(int64_t position) const;

    // The presentation time of the first picture; only when Usable.
    int64_t FirstTime() const { return m_times.front(); }

private:
    std::vector<int64_t> m_times;
    std::vector<Key> m_keys;  // by position
};

}  // namespace imbrica
