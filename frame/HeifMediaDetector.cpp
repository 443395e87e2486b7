// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "frame/BitmapPicture.h"
#include "frame/HeifInput.h"
#include "frame/HeifPicture.h"
#include "frame/MediaDetector.h"
#include "frame/PictureLimits.h"

namespace imbrica {

namespace {

bool FitsInt32(int64_t value) {
    return value > 0 && value <= INT32_MAX;
}

// The media detector over libheif: a HEIF file is one still, its primary picture, in one video
// stream. Its size comes from the header, so the load's limits and memory check judge it
// before anything is decoded.
class CHeifMediaDetector : public IMediaDetector {
public:
    bool PutFilename(const std::string& fileName) override {
        m_bStreamChosen = false;
        m_report = DetectorReport{};
        if (!m_input.Open(fileName)) {
            // A HEIF header libheif cannot read is damaged: the file was chosen by its brand.
            if (m_input.OutOfMemory()) {
                m_report.systemError = ENOMEM;
            } else {
                m_report.damage = m_input.ErrorText();
            }
            return false;
        }
        return true;
    }

    bool GetOutputStreams(int32_t& count) override {
        if (!m_input.IsOpen()) {
            return false;
        }
        count = 1;
        return true;
    }

    bool PutCurrentStream(int32_t stream) override {
        m_bStreamChosen = m_input.IsOpen() && stream == 0;
        return m_bStreamChosen;
    }

    bool GetStreamType(MajorType& type) override {
        if (!m_bStreamChosen) {
            return false;
        }
        type = MajorType::Video;
        return true;
    }

    // The picture as it is shown. A HEIF's rotation, mirror and crop are part of its picture
    // and apply even where pictures are wanted as stored: that leaves unapplied what a HEIF
    // never has applied, an EXIF orientation. A picture whose 'ispe' is beyond the decoders'
    // limit states that size, which the load refuses by name.
    bool GetStreamMediaType(MediaType& type) override {
        if (!m_bStreamChosen) {
            return false;
        }
        type = MediaType{};
        int64_t width = m_input.ShownWidth();
        int64_t height = m_input.ShownHeight();
        if (m_input.StoredWidth() > 0 && m_input.StoredHeight() > 0 &&
            !PictureFitsDecoder(m_input.StoredWidth(), m_input.StoredHeight())) {
            width = m_input.StoredWidth();
            height = m_input.StoredHeight();
        }
        if (!FitsInt32(width) || !FitsInt32(height)) {
            return false;
        }
        type.formatType = FormatType::VideoInfo;
        type.width = int32_t(width);
        type.height = int32_t(height);
        type.still = true;
        type.statedFrames = 1;
        type.sizeFromHeader = m_bSizeFromHeader;
        return true;
    }

    bool GetBitmapBitsSize(double streamTime, int32_t width, int32_t height,
                           int64_t& byteCount) override {
        if (!m_bStreamChosen || streamTime != 0.0 || width <= 0 || height <= 0) {
            return false;
        }
        byteCount = CBitmapPicture::kHeaderBytes + int64_t{width} * height * 3;
        return true;
    }

    bool GetBitmapBits(double streamTime, uint8_t* buffer, int64_t bufferSize, int32_t width,
                       int32_t height) override {
        int64_t byteCount = 0;
        std::unique_ptr<IDecodedPicture> picture;
        if (!buffer || !GetBitmapBitsSize(streamTime, width, height, byteCount) ||
            bufferSize < byteCount || TakePicture(width, height, picture) != PictureStatus::Ok) {
            return false;
        }
        CBitmapPicture::WriteHeader(buffer, width, height);
        // Written top row first (the picture writes within its rows), then the rows reversed.
        uint8_t* rows = buffer + CBitmapPicture::kHeaderBytes;
        if (!picture->WriteFrame(rows)) {
            return false;
        }
        const size_t rowBytes = size_t(width) * 3;
        for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
            std::swap_ranges(rows + size_t(top) * rowBytes, rows + size_t(top + 1) * rowBytes,
                             rows + size_t(bottom) * rowBytes);
        }
        return true;
    }

    // The decoded picture itself is what the frame is built from: no bitmap.
    PictureStatus GetPicture(double streamTime, int32_t width, int32_t height, int64_t byteCount,
                             std::unique_ptr<IDecodedPicture>& picture) override {
        int64_t expected = 0;
        if (!GetBitmapBitsSize(streamTime, width, height, expected) || byteCount != expected) {
            return PictureStatus::Failed;
        }
        return TakePicture(width, height, picture);
    }

private:
    // Decodes the primary picture, which must have the size the media type stated.
    PictureStatus TakePicture(int32_t width, int32_t height,
                              std::unique_ptr<IDecodedPicture>& picture) {
        std::unique_ptr<IDecodedPicture> decoded;
        const PictureStatus status = CHeifPicture::Decode(m_input, decoded);
        if (status != PictureStatus::Ok) {
            m_report.damage = status == PictureStatus::Failed ? m_input.ErrorText() : "";
            return status;
        }
        if (decoded->Width() != width || decoded->Height() != height) {
            return PictureStatus::Failed;
        }
        picture = std::move(decoded);
        return PictureStatus::Ok;
    }

    CHeifInput m_input;
    bool m_bStreamChosen = false;
};

}  // namespace

std::unique_ptr<IMediaDetector> CreateHeifMediaDetector() {
    return std::make_unique<CHeifMediaDetector>();
}

}  // namespace imbrica
