// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/VideoFrames.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

namespace imbrica {

CVideoFrames::~CVideoFrames() {
    av_packet_free(&m_pPacket);
}

bool CVideoFrames::Open(const std::string& path) {
    m_pCodec.reset();
    m_nIndex = -1;
    m_bDraining = false;
    if (!m_input.Open(path) || m_input.StreamCount() < 1) {
        return false;
    }
    AVFormatContext* format = m_input.Format();
    const AVStream& stream = *format->streams[m_nStream];
    if (stream.codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
        return false;
    }
    m_bStill = m_input.IsStillImage();
    m_nStated = m_bStill ? 1 : stream.nb_frames > 0 ? stream.nb_frames : -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        format->streams[i]->discard = int(i) == m_nStream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    // Every picture up to the one wanted is read, however far into the file it lies.
    m_input.LiftReadBound();
    m_pCodec = OpenVideoDecoder(stream);
    if (!m_pPacket) {
        m_pPacket = av_packet_alloc();
    }
    m_pPicture.reset(av_frame_alloc());
    return m_pCodec && m_pPacket && m_pPicture;
}

const AVFrame* CVideoFrames::Next() {
    if (!m_pCodec) {
        return nullptr;
    }
    AVFormatContext* format = m_input.Format();
    for (;;) {
        const int received = avcodec_receive_frame(m_pCodec.get(), m_pPicture.get());
        if (received == 0) {
            ++m_nIndex;
            return m_pPicture.get();
        }
        if (received != AVERROR(EAGAIN) || m_bDraining) {
            return nullptr;  // the end, or a decoder that cannot go on
        }
        if (av_read_frame(format, m_pPacket) < 0) {
            // The end of the file: the decoder gives up the pictures it still holds.
            avcodec_send_packet(m_pCodec.get(), nullptr);
            m_bDraining = true;
            continue;
        }
        if (m_pPacket->stream_index == m_nStream) {
            // A packet the decoder refuses is passed over, as the first picture's load does.
            avcodec_send_packet(m_pCodec.get(), m_pPacket);
        }
        av_packet_unref(m_pPacket);
    }
}

int64_t CVideoFrames::CountAll() {
    while (Next()) {
    }
    return m_nIndex + 1;
}

Orientation CVideoFrames::StreamOrientation() const {
    const AVStream& stream = *m_input.Format()->streams[m_nStream];
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix || size < 9 * sizeof(int32_t)) {
        return {};
    }
    int32_t values[9];
    std::memcpy(values, matrix, sizeof values);
    return OrientationFromDisplayMatrix(values);
}

}  // namespace imbrica
