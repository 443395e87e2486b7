// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FfmpegDecodeLog.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace imbrica {

namespace {

// A message says enough in its first few; a damaged stream can log one per macroblock.
constexpr size_t kMessagesKept = 3;
// Packets a decoder may hold back before it gives their pictures (B-frames, reordering).
constexpr size_t kPacketsKept = 64;

// How FFmpeg's decoders word a feature they lack.
bool SaysUnsupported(const std::string& message) {
    for (const char* words : {"unsupported", "not supported", "not implemented", "patch"}) {
        if (message.find(words) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The log now listening on this thread. FFmpeg has one callback for the whole process, so Route
// finds its receiver here; on a thread without a log, messages are dropped.
thread_local CDecodeLog* t_pLog = nullptr;

void Route(void* context, int level, const char* format, va_list arguments) {
    CDecodeLog* log = t_pLog;
    // FFmpeg's levels grow as severity falls, so this drops info and debug output.
    if (!log || level > AV_LOG_WARNING || !format) {
        return;
    }
    char line[512];
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(line, sizeof line, format, copy);
    va_end(copy);
    // A longer message arrives cut to 511 characters; a negative length is a formatting error.
    if (length > 0) {
        log->Add(context, level, line);
    }
}

void Keep(std::vector<std::string>& messages, const std::string& message) {
    if (messages.size() < kMessagesKept &&
        std::find(messages.begin(), messages.end(), message) == messages.end()) {
        messages.push_back(message);
    }
}

// Appends to the given text: "x" with messages "a" and "b" gives "x; a; b".
std::string Joined(const std::vector<std::string>& messages, std::string text = {}) {
    for (const std::string& m : messages) {
        text += (text.empty() ? "" : "; ") + m;
    }
    return text;
}

}  // namespace

// Messages the decoder logs from here on are charged to this packet, until the next call. The 65th
// packet pushes out the first.
void CDecodeMessages::BeginPacket(int64_t serial) {
    if (m_packets.size() == kPacketsKept) {
        m_packets.pop_front();
    }
    m_packets.push_back({serial, false, {}});
}

void CDecodeMessages::Add(bool fromDecoder, int level, std::string message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    if (message.empty()) {
        return;
    }
    if (!fromDecoder) {
        Keep(m_demuxerMessages, message);
        return;
    }
    const bool error = level <= AV_LOG_ERROR;
    // Both flags stay set until Forget, and are updated even when Keep drops the text as a repeat
    // or beyond the limit.
    m_bDecoderErred = m_bDecoderErred || error;
    m_bUnsupported = m_bUnsupported || SaysUnsupported(message);
    Keep(m_decoderMessages, message);
    if (!m_packets.empty()) {
        m_packets.back().erred = m_packets.back().erred || error;
        Keep(m_packets.back().messages, message);
    }
}

// The packets stay, so ErrorsOf can still answer for pictures the decoder gives later.
void CDecodeMessages::Forget() {
    m_bDecoderErred = false;
    m_bUnsupported = false;
    m_decoderMessages.clear();
    m_demuxerMessages.clear();
}

std::string CDecodeMessages::Text() const {
    return Joined(m_demuxerMessages, Joined(m_decoderMessages));
}

std::string CDecodeMessages::ErrorsOf(int64_t serial, bool& known) const {
    for (const Packet& packet : m_packets) {
        if (packet.serial == serial) {
            known = true;
            // A packet with warnings alone counts as known and gives an empty text; once it has an
            // error, its warnings are listed too.
            return packet.erred ? Joined(packet.messages) : std::string();
        }
    }
    // The packet was pushed out or never begun, so the answer falls back to everything gathered
    // since the last Forget, provided the decoder logged an error.
    known = false;
    return m_bDecoderErred ? Text() : std::string();
}

void CDecodeLog::InstallCallback() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        // The level gates nothing but FFmpeg's own printing, which the callback replaces;
        // warnings are kept so that decoders that check it still say why they complain.
        av_log_set_level(AV_LOG_WARNING);
        av_log_set_callback(Route);
    });
}

// Listens for as long as the object lives. The previous log is put back on destruction, so logs
// may nest, but each must end on the thread that made it, innermost first.
CDecodeLog::CDecodeLog(const void* decoder, const void* demuxer, CDecodeMessages& messages)
    : m_pDecoder(decoder), m_pDemuxer(demuxer), m_messages(messages), m_pOuter(t_pLog) {
    InstallCallback();
    t_pLog = this;
}

CDecodeLog::~CDecodeLog() {
    t_pLog = m_pOuter;
}

void CDecodeLog::Add(const void* context, int level, std::string message) {
    // Messages without a context, or from one that is neither this decoder nor this demuxer, are
    // ignored.
    if (context && (context == m_pDecoder || context == m_pDemuxer)) {
        m_messages.Add(context == m_pDecoder, level, std::move(message));
    }
}

}  // namespace imbrica
