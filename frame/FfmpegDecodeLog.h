// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace imbrica {

// What a decoder and its demuxer said (messages of warning level and worse), kept packet by
// packet: a decoder that holds pictures back logs a packet's trouble before it gives the
// picture of an earlier one, so a picture's damage is what was said while its own packet was
// decoded. The decoder hands a packet's number back with the picture decoded from it
// (AVFrame::reordered_opaque, set through AVCodecContext::reordered_opaque before the packet is
// sent).
class CDecodeMessages {
public:
    // Messages from here on are about the packet numbered serial.
    void BeginPacket(int64_t serial);

    // The decoder said that something in the data is beyond what it supports (rather than
    // broken), since the last Forget.
    bool Unsupported() const { return m_bUnsupported; }
    // The decoder's messages since the last Forget, then the demuxer's, each once, in the
    // order they came, joined by "; ", without their line ends; empty when there were none.
    std::string Text() const;
    // Drops what was said so far: a packet the decoder refused whole is passed over.
    void Forget();

    // The damage the decoder reported while it decoded packet `serial`: its words, or empty
    // when it complained of no error then. Known is false when that packet is not among the
    // last ones kept (or the decoder gave no number back): the messages since the last Forget
    // then stand for it.
    std::string ErrorsOf(int64_t serial, bool& known) const;

    void Add(bool fromDecoder, int level, std::string message);

private:
    struct Packet {
        int64_t serial = -1;
        bool erred = false;
        std::vector<std::string> messages;
    };

    bool m_bDecoderErred = false;
    bool m_bUnsupported = false;
    std::vector<std::string> m_decoderMessages;
    std::vector<std::string> m_demuxerMessages;
    std::deque<Packet> m_packets;
};

// Routes what FFmpeg says about one decoder and its demuxer on the calling thread into the
// messages while the object lives. FFmpeg prints nothing of its own; messages of other
// contexts and other threads (another load running at the same time) are not caught. One log
// at a time per thread: an inner one replaces the outer until it ends.
class CDecodeLog {
public:
    CDecodeLog(const void* decoder, const void* demuxer, CDecodeMessages& messages);
    ~CDecodeLog();
    CDecodeLog(const CDecodeLog&) = delete;
    CDecodeLog& operator=(const CDecodeLog&) = delete;

    // Called by FFmpeg's log callback on this thread.
    void Add(const void* context, int level, std::string message);

    // Routes FFmpeg's messages to the logs; nothing is printed. Called once by every log.
    static void InstallCallback();

private:
    const void* m_pDecoder;
    const void* m_pDemuxer;
    CDecodeMessages& m_messages;
    CDecodeLog* m_pOuter;
};

}  // namespace imbrica
