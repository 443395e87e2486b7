// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/VideoFrames.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include "frame/ClipTiming.h"
#include "frame/FfmpegDecodeLog.h"

namespace imbrica {

bool CVideoFrames::Open(const std::string& path) {
    m_pCodec.reset();
    if (path != m_path) {
        m_path = path;
        m_keys = {};
        m_bKeysRead = false;
    }
    m_bStarted = false;
    m_nDecoded = 0;
    m_nIndex = -1;
    m_nFirstStamp = AV_NOPTS_VALUE;
    m_bDraining = false;
    m_said = CDecodeMessages{};
    m_strDamage.clear();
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
        m_pPacket.reset(av_packet_alloc());
    }
    m_pPicture.reset(av_frame_alloc());
    return m_pCodec && m_pPacket && m_pPicture;
}

const AVFrame* CVideoFrames::Next() {
    AVFrame* picture = Decode();
    if (picture && ++m_nIndex == 0) {
        m_nFirstStamp = Stamp(*picture);
    }
    return picture;
}

AVFrame* CVideoFrames::Decode() {
    if (!m_pCodec) {
        return nullptr;
    }
    AVFormatContext* format = m_input.Format();
    // What the decoder says on this thread while it decodes is about the packet sent last.
    CDecodeLog log(m_pCodec.get(), format, m_said);
    for (;;) {
        const int received = avcodec_receive_frame(m_pCodec.get(), m_pPicture.get());
        if (received == 0) {
            ++m_nDecoded;
            m_strDamage = PictureDamage(*m_pPicture, m_said);
            m_said.Forget();
            return m_pPicture.get();
        }
        if (received != AVERROR(EAGAIN) || m_bDraining) {
            return nullptr;  // the end, or a decoder that cannot go on
        }
        m_bStarted = true;
        if (av_read_frame(format, m_pPacket.get()) < 0) {
            // The end of the file: the decoder gives up the pictures it still holds.
            avcodec_send_packet(m_pCodec.get(), nullptr);
            m_bDraining = true;
            continue;
        }
        if (m_pPacket->stream_index == m_nStream) {
            // A packet the decoder refuses is passed over, as the first picture's load does.
            m_pCodec->reordered_opaque = ++m_nPacketSerial;
            m_said.BeginPacket(m_nPacketSerial);
            avcodec_send_packet(m_pCodec.get(), m_pPacket.get());
        }
        av_packet_unref(m_pPacket.get());
    }
}

const AVFrame* CVideoFrames::At(int64_t index) {
    if (index < 0) {
        return nullptr;
    }
    if (index <= m_nIndex && !Open(m_path)) {
        return nullptr;
    }
    const Seek seek = SeekTo(index);
    if (seek == Seek::Reached) {
        return m_pPicture.get();
    }
    if (seek == Seek::Lost && !Open(m_path)) {
        return nullptr;
    }
    const AVFrame* picture = nullptr;
    while (m_nIndex < index && (picture = Next()) != nullptr) {
    }
    return picture;
}

CVideoFrames::Seek CVideoFrames::SeekTo(int64_t index) {
    if (!m_pCodec || m_bStill || index <= m_nIndex + 1) {
        return Seek::Declined;
    }
    AVFormatContext* format = m_input.Format();
    if (!m_bKeysRead) {
        if (m_bStarted) {
            return Seek::Declined;  // the packets' pass must begin at the start of the file
        }
        // One pass over the packets, reading without decoding; the file is then moved anyway.
        m_bKeysRead = true;
        if (!m_keys.Read(format, m_nStream)) {
            return Seek::Lost;
        }
    }
    CKeyFrames::Key key{};
    if (!m_keys.Usable() || index >= m_keys.Count() || !m_keys.KeyAtOrBefore(index, key)) {
        return Seek::Lost;  // past the end, or no key frame to start from: counted from the start
    }
    if (key.position <= m_nIndex + 1 && m_nIndex >= 0) {
        return Seek::Declined;  // decoding on from here reaches it as soon
    }
    // The landing is trusted only when the first picture decoded is a key frame at or before
    // the one wanted and every later picture follows the one before it in presentation order;
    // a seek that lands elsewhere, or a decoder that drops or invents a picture, is not used.
    // A container whose index goes by decoding time may land past the key frame when sought
    // by its presentation time: it is sought again by the earlier of its times.
    int64_t landed = -1;
    for (const int64_t time : {key.time, key.earliest}) {
        if (av_seek_frame(format, m_nStream, time, AVSEEK_FLAG_BACKWARD) < 0) {
            return Seek::Lost;
        }
        avcodec_flush_buffers(m_pCodec.get());
        m_bDraining = false;
        const AVFrame* picture = Decode();
        landed = picture ? m_keys.PositionOf(picture->pts) : -1;
        if (landed < 0 || !m_keys.IsKey(landed)) {
            return Seek::Lost;
        }
        if (landed <= index) {
            break;
        }
    }
    if (landed > index) {
        return Seek::Lost;
    }
    const AVFrame* picture = nullptr;
    for (m_nIndex = landed; m_nIndex < index; ++m_nIndex) {
        picture = Decode();
        if (!picture || m_keys.PositionOf(picture->pts) != m_nIndex + 1) {
            return Seek::Lost;
        }
    }
    return Seek::Reached;
}

int64_t CVideoFrames::CountAll(int64_t limit) {
    while ((limit < 0 || m_nIndex + 1 < limit) && Next()) {
    }
    return m_nIndex + 1;
}

double CVideoFrames::FrameRate() const {
    return m_input.Format() ? StreamFrameRate(*m_input.Format()->streams[m_nStream]) : 0;
}

double CVideoFrames::Duration() const {
    return m_input.Format() ? StatedDuration(*m_input.Format(), m_nStream) : 0;
}

int64_t CVideoFrames::Stamp(const AVFrame& picture) {
    return picture.pts != AV_NOPTS_VALUE ? picture.pts : picture.best_effort_timestamp;
}

double CVideoFrames::PictureTime(const AVFrame& picture, int64_t index) const {
    const AVStream& stream = *m_input.Format()->streams[m_nStream];
    // A seek past the first picture learnt its time from the packets.
    const int64_t first =
        m_nFirstStamp != AV_NOPTS_VALUE || !m_keys.Usable() ? m_nFirstStamp : m_keys.FirstTime();
    const int64_t stamp = Stamp(picture);
    if (stamp != AV_NOPTS_VALUE && first != AV_NOPTS_VALUE && stream.time_base.den > 0) {
        return double(stamp - first) * av_q2d(stream.time_base);
    }
    const double rate = FrameRate();
    return rate > 0 ? double(index) / rate : 0;
}

int64_t CVideoFrames::CountPackets(int64_t limit) {
    if (!m_pCodec || m_bStarted) {
        return -1;
    }
    m_bStarted = true;
    AVFormatContext* format = m_input.Format();
    int64_t count = 0;
    while (count < limit && av_read_frame(format, m_pPacket.get()) >= 0) {
        count += m_pPacket->stream_index == m_nStream && m_pPacket->size > 0;
        av_packet_unref(m_pPacket.get());
    }
    return count;
}

Orientation CVideoFrames::StreamOrientation() const {
    const AVStream& stream = *m_input.Format()->streams[m_nStream];
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    return OrientationFromSideData(matrix, size);
}

}  // namespace imbrica
