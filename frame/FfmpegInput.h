// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVIOContext;

namespace imbrica {

// One media file opened for FFmpeg with everything a hostile file could use to reach beyond
// itself shut off: the literal path is opened here and must be a regular file; FFmpeg reads it
// through our own I/O context (no protocol, URL or "concat:" is ever interpreted), only the
// demuxers on kAllowedFormats are used, every further open a demuxer asks for is refused, and
// probing is bounded.
class CFfmpegInput {
public:
    CFfmpegInput() = default;
    ~CFfmpegInput();
    CFfmpegInput(const CFfmpegInput&) = delete;
    CFfmpegInput& operator=(const CFfmpegInput&) = delete;

    // Opens the file and learns its streams. False when the file cannot be read or no
    // allowed demuxer understands it.
    bool Open(const std::string& path);

    AVFormatContext* Format() const { return m_pFormat; }
    int32_t StreamCount() const;

    // The picture size the file declares for a video stream before anything is decoded (the
    // container's header, or a still image's own header); 0 x 0 when it declares none. A
    // declared size is not checked: it is what a refusal of an oversized picture reports.
    void DeclaredSize(int32_t stream, int64_t& width, int64_t& height) const;
    // Whether a still image's own header settles if the decoders turn it so that its width and
    // height swap (ReadDeclaredTransposition); false for anything else.
    bool DeclaredTransposition(int32_t stream, bool& transposed) const;

    // The file holds one still image (a picture pipe), not a stream of pictures.
    bool IsStillImage() const;

    // The reason for a file that no allowed demuxer understands.
    static const char* const kNotDecodableReason;

    // Formats FFmpeg may use, as a format_whitelist.
    static const char* const kAllowedFormats;

    // Lifts the bound on reading for a caller that reads a whole clip on purpose, picture by
    // picture, once the bounded open has found its streams.
    void LiftReadBound();

    // Why the last Open failed: the system's error (0 when none says it) and the reason in
    // words, the system's message for an error ("No such file or directory", "a FIFO, not a
    // regular file", "not a picture or video that can be decoded").
    int SystemError() const { return m_nSystemError; }
    const std::string& FailureReason() const { return m_strFailureReason; }
    // Why nothing more could be read, when the bound on reading ended it ("no picture in the
    // first 64 MB"); empty while the bound has not been reached.
    std::string ReadBoundReason() const;

    // The file as FFmpeg reads it: reads end (as at the end of the file) once the byte budget
    // is spent or the deadline has passed, so no scan of a huge or hostile file runs long.
    struct Reader {
        int file = -1;
        int64_t bytesRead = 0;
        int64_t budget = 0;
        std::chrono::steady_clock::time_point deadline;
        // A read was cut short by the budget or by the deadline.
        bool budgetSpent = false;
        bool deadlinePassed = false;
    };

private:
    void Close();
    bool Fail(int error, std::string reason);

    Reader m_reader;
    int64_t m_nFileSize = 0;
    AVIOContext* m_pIo = nullptr;
    AVFormatContext* m_pFormat = nullptr;
    int m_nSystemError = 0;
    std::string m_strFailureReason;
    std::vector<int64_t> m_declaredWidths;
    std::vector<int64_t> m_declaredHeights;
    bool m_bTranspositionDeclared = false;  // for stream 0 of a still image
    bool m_bDeclaredTransposed = false;
};

}  // namespace imbrica
