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

protected:
    bool m_bUpright = true;
    bool m_bSizeFromHeader = false;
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
