// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/KeyFrames.h"

#include <algorithm>

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
}

#include "frame/FfmpegPicture.h"

namespace imbrica {

namespace {

// Key frames in order of position, and a position against a key frame's.
struct ByPosition {
    bool operator()(const CKeyFrames::Key& a, const CKeyFrames::Key& b) const {
        return a.position < b.position;
    }
    // The standard searches call the comparison in a fixed argument order: upper_bound needs
    // position before key, and binary_search needs both orders.
    bool operator()(int64_t position, const CKeyFrames::Key& key) const {
        return position < key.position;
    }
    bool operator()(const CKeyFrames::Key& key, int64_t position) const {
        return key.position < position;
    }
};

}  // namespace

bool CKeyFrames::Read(AVFormatContext* format, int stream) {
    m_times.clear();
    m_keys.clear();
    std::vector<Key> keys;
    const PacketPointer packet(av_packet_alloc());
    if (!packet) {
        return false;
    }
    bool usable = true;
    while (usable && av_read_frame(format, packet.get()) >= 0) {
        // Packets marked for discard are not shown, so counting them would shift every later
        // position.
        if (packet->stream_index == stream && !(packet->flags & AV_PKT_FLAG_DISCARD)) {
            if (packet->pts == AV_NOPTS_VALUE) {
                usable = false;  // a picture whose place only the decoder knows
            } else {
                m_times.push_back(packet->pts);
                if (packet->flags & AV_PKT_FLAG_KEY) {
                    const int64_t decodeTime =
                        packet->dts == AV_NOPTS_VALUE ? packet->pts : packet->dts;
                    // The position stays -1 for now: a rank exists only once all times are read
                    // and sorted, as packets may arrive in decoding order.
                    keys.push_back({-1, packet->pts, std::min(packet->pts, decodeTime)});
                }
            }
        }
        av_packet_unref(packet.get());
    }
    std::sort(m_times.begin(), m_times.end());
    if (!usable || std::adjacent_find(m_times.begin(), m_times.end()) != m_times.end()) {
        // Emptying the times is what makes Usable() false; m_keys is still empty from the start of
        // the call.
        m_times.clear();
        return false;
    }
    for (Key& key : keys) {
        // PositionOf searches m_times, so this has to follow the sort.
        key.position = PositionOf(key.time);
    }
    m_keys = std::move(keys);
    std::sort(m_keys.begin(), m_keys.end(), ByPosition{});
    return Usable();
}

// The rank of the time: with times 0, 40, 80, time 80 gives 2 and time 50 gives -1.
int64_t CKeyFrames::PositionOf(int64_t time) const {
    const auto at = std::lower_bound(m_times.begin(), m_times.end(), time);
    return at != m_times.end() && *at == time ? int64_t(at - m_times.begin()) : -1;
}

bool CKeyFrames::KeyAtOrBefore(int64_t index, Key& key) const {
    // Finds the first key past index, then steps back one: with keys at 0, 12 and 24, index 20
    // finds 24 and yields 12.
    const auto after = std::upper_bound(m_keys.begin(), m_keys.end(), index, ByPosition{});
    if (after == m_keys.begin()) {
        return false;
    }
    key = *std::prev(after);
    return true;
}

bool CKeyFrames::IsKey(int64_t position) const {
    return std::binary_search(m_keys.begin(), m_keys.end(), position, ByPosition{});
}

}  // namespace imbrica
