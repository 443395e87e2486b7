// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>
#include <system_error>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include "frame/BitmapPicture.h"
#include "frame/ClipTiming.h"
#include "frame/FfmpegDecodeLog.h"
#include "frame/FfmpegInput.h"
#include "frame/FfmpegOrient.h"
#include "frame/FfmpegPicture.h"
#include "frame/MediaDetector.h"
#include "frame/PictureLimits.h"

namespace imbrica {

namespace {

constexpr int32_t kHeaderBytes = CBitmapPicture::kHeaderBytes;

bool FitsInt32(int64_t value) {
    return value > 0 && value <= INT32_MAX;
}

// A decoded picture kept upright in its own pixel format; the frame is one conversion of it.
class CFfmpegPicture : public IDecodedPicture {
public:
    CFfmpegPicture(FramePointer upright, int32_t width, int32_t height)
        : m_pUpright(std::move(upright)), m_nWidth(width), m_nHeight(height) {}

    int32_t Width() const override { return m_nWidth; }
    int32_t Height() const override { return m_nHeight; }
    bool WriteFrame(uint8_t* rows) const override {
        return WriteBgrRows(*m_pUpright, m_nWidth, m_nHeight, rows, ptrdiff_t(m_nWidth) * 3);
    }

private:
    FramePointer m_pUpright;
    int32_t m_nWidth;
    int32_t m_nHeight;
};

// The media detector over FFmpeg: one file at a time, its streams as the demuxer and stream-
// info probing give them, and the first picture of the current stream, decoded once for the
// media type and the retrieval that follows it.
class CFfmpegMediaDetector : public IMediaDetector {
public:
    bool PutFilename(const std::string& fileName) override {
        m_nCurrentStream = -1;
        m_pPicture.reset();
        m_bDecoded = false;
        m_bPacketsRead = false;
        m_strFileName = fileName;
        m_report = DetectorReport{};
        if (!m_input.Open(fileName)) {
            m_report.systemError = m_input.SystemError();
            m_report.reason = m_input.FailureReason();
            return false;
        }
        return true;
    }

    bool GetOutputStreams(int32_t& count) override {
        if (!m_input.Format()) {
            return false;
        }
        count = m_input.StreamCount();
        return true;
    }

    bool PutCurrentStream(int32_t stream) override {
        if (!m_input.Format() || stream < 0 || stream >= m_input.StreamCount()) {
            return false;
        }
        if (stream != m_nCurrentStream) {
            m_pPicture.reset();
            m_bDecoded = false;
        }
        m_nCurrentStream = stream;
        return true;
    }

    bool GetStreamType(MajorType& type) override {
        const AVStream* stream = CurrentStream();
        if (!stream) {
            return false;
        }
        switch (stream->codecpar->codec_type) {
            case AVMEDIA_TYPE_VIDEO:
                type = MajorType::Video;
                break;
            case AVMEDIA_TYPE_AUDIO:
                type = MajorType::Audio;
                break;
            case AVMEDIA_TYPE_UNKNOWN:
                type = MajorType::Unknown;
                break;
            default:
                type = MajorType::Other;
                break;
        }
        return true;
    }

    // A video stream states its picture size as stream-info probing found it, else as its
    // first picture has it, turned upright; a picture the decoders cannot take states the size
    // its file declares and is not decoded, so that the load can refuse it by name. A video
    // stream with no size at all has no usable media type; any other stream is not video-info.
    bool GetStreamMediaType(MediaType& type) override {
        const AVStream* stream = CurrentStream();
        if (!stream) {
            return false;
        }
        type = MediaType{};
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO ||
            (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            type.formatType = FormatType::Other;
            return true;
        }
        int64_t width = stream->codecpar->width;
        int64_t height = stream->codecpar->height;
        bool headerTransposed = false;
        if (width <= 0 || height <= 0) {
            m_input.DeclaredSize(m_nCurrentStream, width, height);
            const bool declaredTooLarge =
                width > 0 && height > 0 && !PictureFitsDecoder(width, height);
            // A still's header may settle its size and its turn (with the turn not wanted, the
            // size alone does).
            type.sizeFromHeader =
                m_bSizeFromHeader && width > 0 && height > 0 &&
                (m_input.DeclaredTransposition(m_nCurrentStream, headerTransposed) ||
                 (!m_bUpright && m_input.IsStillImage()));
            const AVFrame* picture =
                declaredTooLarge || type.sizeFromHeader ? nullptr : FirstPicture();
            if (picture) {
                width = picture->width;
                height = picture->height;
            }
        }
        if (!FitsInt32(width) || !FitsInt32(height)) {
            NoteFailure();
            return false;
        }
        type.formatType = FormatType::VideoInfo;
        type.transposed = type.sizeFromHeader ? m_bUpright && headerTransposed
                                              : PictureOrientation().transpose;
        type.width = int32_t(type.transposed ? height : width);
        type.height = int32_t(type.transposed ? width : height);
        type.still = m_input.IsStillImage();
        type.statedFrames = type.still ? 1 : stream->nb_frames > 0 ? stream->nb_frames : -1;
        if (!type.still) {
            type.frameRate = StreamFrameRate(*stream);
            type.duration = StatedDuration(*m_input.Format(), stream->index);
        }
        return true;
    }

    bool GetBitmapBitsSize(double streamTime, int32_t width, int32_t height,
                           int64_t& byteCount) override {
        if (!CurrentStream() || streamTime != 0.0 || width <= 0 || height <= 0) {
            return false;
        }
        byteCount = kHeaderBytes + int64_t{width} * height * 3;
        return true;
    }

    bool GetBitmapBits(double streamTime, uint8_t* buffer, int64_t bufferSize, int32_t width,
                       int32_t height) override {
        int64_t byteCount = 0;
        if (!buffer || !GetBitmapBitsSize(streamTime, width, height, byteCount) ||
            bufferSize < byteCount) {
            return false;
        }
        FramePointer upright;
        if (TakeUpright(upright) != PictureStatus::Ok) {
            return false;
        }
        CBitmapPicture::WriteHeader(buffer, width, height);
        // The rows are converted in place, bottom row first: the top row lies last.
        const ptrdiff_t rowBytes = ptrdiff_t(width) * 3;
        uint8_t* topRow = buffer + kHeaderBytes + rowBytes * (height - 1);
        return WriteBgrRows(*upright, width, height, topRow, -rowBytes);
    }

    // The decoded picture itself, turned upright, is what the frame is built from: no bitmap.
    PictureStatus GetPicture(double streamTime, int32_t width, int32_t height, int64_t byteCount,
                             std::unique_ptr<IDecodedPicture>& picture) override {
        int64_t expected = 0;
        if (!GetBitmapBitsSize(streamTime, width, height, expected) || byteCount != expected) {
            return PictureStatus::Failed;
        }
        const PictureStatus status = TakePicture(width, height, picture);
        if (status == PictureStatus::Failed) {
            NoteFailure();
        }
        return status;
    }

private:
    const AVStream* CurrentStream() const {
        const AVFormatContext* format = m_input.Format();
        if (!format || m_nCurrentStream < 0 || unsigned(m_nCurrentStream) >= format->nb_streams) {
            return nullptr;
        }
        return format->streams[m_nCurrentStream];
    }

    // The orientation the current stream asks for: a video stream's display matrix, else a
    // still image's own (its EXIF orientation, which the decoder hands over as a display
    // matrix with the picture). Pictures of a clip keep their own matrices out of it, as
    // players do. None when pictures are wanted as stored.
    Orientation PictureOrientation() {
        const AVStream* stream = CurrentStream();
        if (!m_bUpright || !stream) {
            return {};
        }
        size_t size = 0;
        const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
        if (!matrix && m_input.IsStillImage() && m_pPicture) {
            if (const AVFrameSideData* side =
                    av_frame_get_side_data(m_pPicture.get(), AV_FRAME_DATA_DISPLAYMATRIX)) {
                matrix = side->data;
                size = side->size;
            }
        }
        return OrientationFromSideData(matrix, size);
    }

    // Hands the first picture over, turned upright; the detector keeps nothing of it, so
    // another retrieval decodes afresh.
    PictureStatus TakeUpright(FramePointer& upright) {
        const AVFrame* decoded = FirstPicture();
        if (!decoded || !CanConvertToBgr(*decoded)) {
            return PictureStatus::Failed;
        }
        const Orientation orientation = PictureOrientation();
        upright = OrientPicture(std::move(m_pPicture), orientation);
        m_bDecoded = false;
        return upright ? PictureStatus::Ok : PictureStatus::NoMemory;
    }

    // The upright first picture as what a frame of width x height is built from.
    PictureStatus TakePicture(int32_t width, int32_t height,
                              std::unique_ptr<IDecodedPicture>& picture) {
        FramePointer upright;
        const PictureStatus status = TakeUpright(upright);
        if (status == PictureStatus::Ok) {
            picture = std::make_unique<CFfmpegPicture>(std::move(upright), width, height);
        }
        return status;
    }

    // Why the first picture could not be had: the decoder's complaints (the data is damaged),
    // its lack of memory, the bound on reading, or a stream that holds nothing to decode.
    void NoteFailure() {
        if (m_report.damage.empty() && m_report.reason.empty() && m_report.systemError == 0) {
            if (m_trouble.noMemory) {
                m_report.systemError = ENOMEM;
                m_report.reason = std::error_code(ENOMEM, std::generic_category()).message();
            } else if (m_trouble.unsupported) {
                m_report.reason = "the decoder cannot decode it: " + m_trouble.failure;
            } else if (!m_trouble.failure.empty()) {
                m_report.damage = m_trouble.failure;
            } else if (const std::string bound = m_input.ReadBoundReason(); !bound.empty()) {
                m_report.reason = bound;
            } else {
                m_report.reason = CFfmpegInput::kNotDecodableReason;
            }
        }
    }

    // Decodes the current stream's first picture once. Decoding reads packets on from the
    // start; a second stream's picture needs the file opened afresh.
    const AVFrame* FirstPicture() {
        if (!m_bDecoded) {
            m_bDecoded = true;
            if (m_bPacketsRead && !m_input.Open(m_strFileName)) {
                return nullptr;
            }
            m_bPacketsRead = true;
            m_trouble = DecodeTrouble{};
            m_pPicture = DecodeFirstPicture(m_input.Format(), m_nCurrentStream, &m_trouble);
            m_report.damage = m_trouble.damage;
        }
        return m_pPicture.get();
    }

    CFfmpegInput m_input;
    std::string m_strFileName;
    int32_t m_nCurrentStream = -1;
    bool m_bDecoded = false;
    bool m_bPacketsRead = false;
    FramePointer m_pPicture;
    DecodeTrouble m_trouble;
};

}  // namespace

std::unique_ptr<IMediaDetector> CreateFfmpegMediaDetector() {
    // The user sees the load's own messages; FFmpeg's diagnostics go to the decode logs, which
    // name the damage of a picture.
    CDecodeLog::InstallCallback();
    return std::make_unique<CFfmpegMediaDetector>();
}

}  // namespace imbrica
