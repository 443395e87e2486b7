// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FfmpegInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

#include "frame/FfmpegDeclaredSize.h"
#include "frame/FfmpegLimits.h"
#include "frame/RegularFile.h"

namespace imbrica {

// Still images (the single-picture pipes), the video containers the open chooser offers and
// the common audio containers (whose files load nothing, silently). Nothing that reads further
// files or URLs: no hls, dash, concat, image2 sequences, playlists or subtitle side files.
const char* const CFfmpegInput::kAllowedFormats =
    "bmp_pipe,jpeg_pipe,png_pipe,ppm_pipe,pgm_pipe,pbm_pipe,pam_pipe,tiff_pipe,webp_pipe,gif,"
    "avi,mov,mpeg,mpegvideo,mpegts,matroska,"
    "wav,mp3,flac,ogg,aac,aiff";

const char* const CFfmpegInput::kNotDecodableReason = "not a picture or video that can be decoded";

namespace {

constexpr int kIoBufferBytes = 64 * 1024;
// Bytes a still image's own header is looked for in (a JPEG's size follows its APP segments).
constexpr size_t kHeadBytes = 256 * 1024;

int ReadFile(void* opaque, uint8_t* buffer, int size) {
    auto& reader = *static_cast<CFfmpegInput::Reader*>(opaque);
    const int64_t left = reader.budget - reader.bytesRead;
    if (left <= 0) {
        reader.budgetSpent = true;
        return AVERROR_EOF;
    }
    if (std::chrono::steady_clock::now() > reader.deadline) {
        reader.deadlinePassed = true;
        return AVERROR_EOF;
    }
    size = int(std::min<int64_t>(size, left));
    for (;;) {
        const ssize_t n = read(reader.file, buffer, size_t(size));
        if (n > 0) {
            reader.bytesRead += n;
            return int(n);
        }
        if (n == 0) {
            return AVERROR_EOF;
        }
        if (errno != EINTR) {
            return AVERROR(errno);
        }
    }
}

int64_t SeekFile(void* opaque, int64_t offset, int whence) {
    const int file = static_cast<CFfmpegInput::Reader*>(opaque)->file;
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        return fstat(file, &info) == 0 ? int64_t(info.st_size) : AVERROR(errno);
    }
    const off_t position = lseek(file, off_t(offset), whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(errno) : int64_t(position);
}

std::string SystemReason(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// A demuxer that wants another file (a playlist entry, a reference, a side file) gets none.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

// A picture pipe holds one still image whose size only its decoder learns; stream-info
// probing would decode it a second time, so the detector decodes it once, on demand.
bool IsPicturePipe(const AVInputFormat* format) {
    const size_t length = std::strlen(format->name);
    return length > 5 && std::strcmp(format->name + length - 5, "_pipe") == 0;
}

}  // namespace

CFfmpegInput::~CFfmpegInput() {
    Close();
}

void CFfmpegInput::Close() {
    avformat_close_input(&m_pFormat);
    if (m_pIo) {
        av_freep(&m_pIo->buffer);
        avio_context_free(&m_pIo);
    }
    if (m_reader.file >= 0) {
        close(m_reader.file);
        m_reader.file = -1;
    }
    m_declaredWidths.clear();
    m_declaredHeights.clear();
    m_bTranspositionDeclared = false;
    m_bDeclaredTransposed = false;
}

bool CFfmpegInput::Fail(int error, std::string reason) {
    m_nSystemError = error;
    m_strFailureReason = std::move(reason);
    return false;
}

std::string CFfmpegInput::ReadBoundReason() const {
    if (m_reader.budgetSpent) {
        return "no picture in the first " + std::to_string(kScanBytes / 1'000'000) + " MB";
    }
    if (m_reader.deadlinePassed) {
        return "no picture in the first " + std::to_string(kScanSeconds) + " seconds of reading";
    }
    return {};
}

bool CFfmpegInput::IsStillImage() const {
    return m_pFormat && IsPicturePipe(m_pFormat->iformat);
}

void CFfmpegInput::LiftReadBound() {
    m_reader.budget = INT64_MAX;
    m_reader.deadline = std::chrono::steady_clock::time_point::max();
}

int32_t CFfmpegInput::StreamCount() const {
    return m_pFormat ? int32_t(m_pFormat->nb_streams) : 0;
}

void CFfmpegInput::DeclaredSize(int32_t stream, int64_t& width, int64_t& height) const {
    width = height = 0;
    if (stream >= 0 && size_t(stream) < m_declaredWidths.size()) {
        width = m_declaredWidths[size_t(stream)];
        height = m_declaredHeights[size_t(stream)];
    }
}

bool CFfmpegInput::DeclaredTransposition(int32_t stream, bool& transposed) const {
    transposed = m_bDeclaredTransposed;
    return stream == 0 && m_bTranspositionDeclared && IsStillImage();
}

bool CFfmpegInput::Open(const std::string& path) {
    Close();
    m_nSystemError = 0;
    m_strFailureReason.clear();
    if (path.empty() || path.find('\0') != std::string::npos) {
        return Fail(ENOENT, SystemReason(ENOENT));
    }
    int error = 0;
    std::string reason;
    m_reader.file = OpenRegularFile(path, m_nFileSize, error, reason);
    if (m_reader.file < 0) {
        return Fail(error, reason);
    }
    m_reader.bytesRead = 0;
    m_reader.budgetSpent = false;
    m_reader.deadlinePassed = false;
    m_reader.budget = kScanBytes;
    m_reader.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kScanSeconds);

    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
    if (buffer) {
        m_pIo =
            avio_alloc_context(buffer, kIoBufferBytes, 0, &m_reader, ReadFile, nullptr, SeekFile);
    }
    m_pFormat = m_pIo ? avformat_alloc_context() : nullptr;
    if (!m_pFormat) {
        if (!m_pIo) {
            av_free(buffer);
        }
        Close();
        return Fail(ENOMEM, SystemReason(ENOMEM));
    }
    m_pFormat->pb = m_pIo;
    m_pFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    m_pFormat->io_open = RefuseNestedOpen;

    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kAllowedFormats, 0);
    // No protocol at all: the file comes through our context, nested opens are refused.
    av_dict_set(&options, "protocol_whitelist", "none", 0);
    av_dict_set_int(&options, "probesize", kProbeBytes, 0);
    av_dict_set_int(&options, "formatprobesize", kProbeBytes, 0);
    av_dict_set_int(&options, "analyzeduration", kAnalyzeMicroseconds, 0);
    av_dict_set_int(&options, "max_probe_packets", kProbePackets, 0);
    av_dict_set(&options, "enable_drefs", "0", 0);
    // The empty name gives the probe no file-name extension: the content alone decides, and
    // no demuxer can read a name pattern out of it.
    // A JPEG's probe only scores high once the buffer holds its end marker, so a photo of a
    // few megabytes would be read again and again by every demuxer's probe, the whole file and
    // more. Its start marker names the demuxer outright.
    uint8_t magic[3] = {};
    const AVInputFormat* known = nullptr;
    if (pread(m_reader.file, magic, sizeof magic, 0) == ssize_t(sizeof magic) && magic[0] == 0xFF &&
        magic[1] == 0xD8 && magic[2] == 0xFF) {
        known = av_find_input_format("jpeg_pipe");
    }
    const int opened = avformat_open_input(&m_pFormat, "", known, &options);
    av_dict_free(&options);
    if (opened < 0) {
        // avformat_open_input frees the context on failure; the I/O context stays ours.
        m_pFormat = nullptr;
        const std::string bound = ReadBoundReason();
        const int64_t size = m_nFileSize;
        Close();
        if (opened == AVERROR(ENOMEM)) {
            return Fail(ENOMEM, SystemReason(ENOMEM));
        }
        // The format is looked for in the file's first kProbeBytes only.
        const std::string unknown = size > kProbeBytes
                                        ? "no picture or video that can be decoded in the first " +
                                              std::to_string(kProbeBytes / 1'000'000) + " MB"
                                        : std::string(kNotDecodableReason);
        return Fail(0, size == 0 ? "the file is empty" : !bound.empty() ? bound : unknown);
    }

    const unsigned streams = m_pFormat->nb_streams;
    m_declaredWidths.assign(streams, 0);
    m_declaredHeights.assign(streams, 0);
    for (unsigned i = 0; i < streams; ++i) {
        m_declaredWidths[i] = m_pFormat->streams[i]->codecpar->width;
        m_declaredHeights[i] = m_pFormat->streams[i]->codecpar->height;
    }

    if (IsPicturePipe(m_pFormat->iformat)) {
        std::vector<uint8_t> head(size_t(std::min<int64_t>(m_nFileSize, kHeadBytes)));
        const ssize_t n = pread(m_reader.file, head.data(), head.size(), 0);
        int64_t width = 0;
        int64_t height = 0;
        if (streams == 1 && n > 0 &&
            ReadDeclaredPictureSize(head.data(), size_t(n), width, height)) {
            m_declaredWidths[0] = width;
            m_declaredHeights[0] = height;
            m_bTranspositionDeclared =
                ReadDeclaredTransposition(head.data(), size_t(n), m_bDeclaredTransposed);
        }
        return true;
    }

    // A length estimated from the time stamps reads the end of the file again and again, up to
    // its whole length, and then the streams' start a second time. A file whose header read
    // spent the whole probe without finding a stream (a transport stream behind megabytes of
    // junk) would spend the read bound three times over before its first picture: its length
    // is left unstated.
    if (streams == 0 && m_reader.bytesRead >= kProbeBytes) {
        m_pFormat->skip_estimate_duration_from_pts = 1;
    }
    // Program streams announce their streams, and elementary streams their picture size, only
    // to stream-info probing. Its decoders may allocate no picture above the size limit.
    std::vector<AVDictionary*> codecOptions(streams, nullptr);
    for (AVDictionary*& perStream : codecOptions) {
        av_dict_set_int(&perStream, "max_pixels", kMaxDecodedPixels, 0);
        av_dict_set_int(&perStream, "threads", 1, 0);
    }
    const int probed =
        avformat_find_stream_info(m_pFormat, streams ? codecOptions.data() : nullptr);
    for (AVDictionary*& perStream : codecOptions) {
        av_dict_free(&perStream);
    }
    if (probed < 0 && m_pFormat->nb_streams == 0) {
        const std::string bound = ReadBoundReason();
        Close();
        return Fail(0, bound.empty() ? kNotDecodableReason : bound);
    }
    // Streams found while probing declare what probing found.
    for (unsigned i = streams; i < m_pFormat->nb_streams; ++i) {
        m_declaredWidths.push_back(m_pFormat->streams[i]->codecpar->width);
        m_declaredHeights.push_back(m_pFormat->streams[i]->codecpar->height);
    }
    return true;
}

}  // namespace imbrica
