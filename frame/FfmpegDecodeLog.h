// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace imbrica {

// What FFmpeg says about one decode while the object lives: the messages of warning level and
// worse that the decoder and the demuxer named here log on the calling thread. FFmpeg prints
// nothing of its own; messages of other contexts and other threads (another load running at
// the same time) are not caught. One log at a time per thread: an inner one replaces the outer
// until it ends.
class CDecodeLog {
public:
    CDecodeLog(const void* decoder, const void* demuxer);
    ~CDecodeLog();
    CDecodeLog(const CDecodeLog&) = delete;
    CDecodeLog& operator=(const CDecodeLog&) = delete;

    // The decoder complained of an error (not a mere warning) since the last Forget.
    bool DecoderErred() const { return m_bDecoderErred; }
    // The decoder said that something in the data is beyond what it supports (rather than
    // broken), since the last Forget.
    bool Unsupported() const { return m_bUnsupported; }
    // The decoder's messages since the last Forget, then the demuxer's, each once, in the
    // order they came, joined by "; ", without their line ends; empty when there were none.
    std::string Text() const;
    // Drops what was logged so far: a packet the decoder refused whole is passed over.
    void Forget();

    // Called by FFmpeg's log callback on this thread.
    void Add(const void* context, int level, std::string message);

    // Routes FFmpeg's messages to the logs; nothing is printed. Called once by every log.
    static void InstallCallback();

private:
    const void* m_pDecoder;
    const void* m_pDemuxer;
    CDecodeLog* m_pOuter;
    bool m_bDecoderErred = false;
    bool m_bUnsupported = false;
    std::vector<std::string> m_decoderMessages;
    std::vector<std::string> m_demuxerMessages;
};

}  // namespace imbrica
