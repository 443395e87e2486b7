// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "frame/DecodedPicture.h"

namespace imbrica {

enum class MajorType { Unknown, Video, Audio, Other };

enum class FormatType { None, VideoInfo, Other };

// The part of a stream's media type that a load reads: its format and, for video-info
// formats, the picture size (a negative height marks a top-down picture).
struct MediaType {
    FormatType formatType = FormatType::None;
    int32_t width = 0;
    int32_t height = 0;
    // The picture is stored with width and height swapped and turned upright when decoded.
    bool transposed = false;
    // A single still picture rather than a clip, and the number of pictures the container
    // states (-1 when it states none; a still states 1).
    bool still = false;
    int64_t statedFrames = -1;
    // A clip's pictures a second and length in seconds as its container states them; 0 for
    // what it does not state.
    double frameRate = 0;
    double duration = 0;
    // The size (and the turn) come from the file's header alone: no picture was decoded for
    // them, so nothing yet says the picture itself can be decoded.
    bool sizeFromHeader = false;
};

// How a picture retrieval ended.
enum class PictureStatus { Ok, Failed, UnexpectedDepth, NoMemory };

// What a detector says about the file it opened last, for the lines under the load's messages.
// Any decoder reports through it; PutFilename starts it afresh.
struct DetectorReport {
    // The system's error behind a file that cannot be opened or read (ENOENT, EACCES, EISDIR,
    // ENOMEM for a decoder out of memory); 0 when there is none.
    int systemError = 0;
    // Why the last operation that failed did, in words, when no system error says it ("not a
    // picture or video that can be decoded", "no picture in the first 64 MB").
    std::string reason;
    // The decoder's complaints about the picture: set with a picture it delivered damaged, or
    // with a retrieval that failed because the data is damaged.
    std::string damage;
};

// Opens a media file and delivers the picture at stream time 0 of its current stream as a
// 24-bit bitmap: a 40-byte header whose first 32-bit little-endian word is its own size, then
// the rows bottom row first, blue-green-red, without padding. Every operation returns false on
// failure.
class IMediaDetector {
public:
    virtual ~IMediaDetector() = default;

    virtual bool PutFilename(const std::string& fileName) = 0;
    virtual bool GetOutputStreams(int32_t& count) = 0;
    virtual bool PutCurrentStream(int32_t stream) = 0;
    virtual bool GetStreamType(MajorType& type) = 0;
    virtual bool GetStreamMediaType(MediaType& type) = 0;
    // Releases what GetStreamMediaType filled in.
    virtual void FreeMediaType(MediaType& type) { type = MediaType{}; }
    // The byte count of header plus rows for a picture of that size.
    virtual bool GetBitmapBitsSize(double streamTime, int32_t width, int32_t height,
                                   int64_t& byteCount) = 0;
    // Writes header and rows of the picture at that time, scaled to that size, into buffer.
    virtual bool GetBitmapBits(double streamTime, uint8_t* buffer, int64_t bufferSize,
                               int32_t width, int32_t height) = 0;

    // Whether pictures are turned upright as the file asks (the EXIF orientation of a still
    // image, the display matrix of a video stream) or given as stored. Applies from the next
    // PutFilename on; the default is upright.
    virtual void SetUpright(bool upright) { m_bUpright = upright; }

    // Whether GetStreamMediaType may state a still picture's size from the file's header alone,
    // where the header states it and how the picture is turned, instead of decoding it (for a
    // caller that wants the size only). Applies from the next PutFilename on; the default is
    // to decode where the media type needs it.
    void SetSizeFromHeader(bool fromHeader) { m_bSizeFromHeader = fromHeader; }

    // The picture at that time, scaled to that size, kept as what the frame is built from.
    // byteCount is what the size query reported. This one retrieves the bitmap into a block of
    // byteCount bytes and keeps it; a detector that can hand over its decoded picture itself
    // does so instead, without the bitmap.
    virtual PictureStatus GetPicture(double streamTime, int32_t width, int32_t height,
                                     int64_t byteCount, std::unique_ptr<IDecodedPicture>& picture);

    // What the detector says about the file it opened last (a detector that hands the work to
    // another gives that one's).
    virtual const DetectorReport& Report() const { return m_report; }

protected:
    bool m_bUpright = true;
    bool m_bSizeFromHeader = false;
    DetectorReport m_report;
};

using MediaDetectorFactory = std::function<std::unique_ptr<IMediaDetector>()>;

// The FFmpeg detector; null when it cannot be created.
std::unique_ptr<IMediaDetector> CreateFfmpegMediaDetector();
// The libheif detector, for HEIF files (HEIC, AVIF) alone.
std::unique_ptr<IMediaDetector> CreateHeifMediaDetector();
// The loader's detector: HEIF files through libheif, every other file through FFmpeg, each
// chosen by the file's content; null when it cannot be created.
std::unique_ptr<IMediaDetector> CreateMediaDetector();

}  // namespace imbrica
