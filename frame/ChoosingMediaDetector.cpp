// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/HeifInput.h"
#include "frame/MediaDetector.h"

namespace imbrica {

namespace {

// The loader's detector: each file goes, by its content, to the detector that reads it. HEIF
// files (HEIC, AVIF) to libheif, which honours their transforms and colour as their own tools
// do; every other file to FFmpeg.
class CChoosingMediaDetector : public IMediaDetector {
public:
    CChoosingMediaDetector(std::unique_ptr<IMediaDetector> ffmpeg,
                           std::unique_ptr<IMediaDetector> heif)
        : m_pFfmpeg(std::move(ffmpeg)), m_pHeif(std::move(heif)) {}

    bool PutFilename(const std::string& fileName) override {
        m_pCurrent = CHeifInput::IsHeifFile(fileName) ? m_pHeif.get() : m_pFfmpeg.get();
        m_pCurrent->SetUpright(m_bUpright);
        m_pCurrent->SetSizeFromHeader(m_bSizeFromHeader);
        return m_pCurrent->PutFilename(fileName);
    }
    bool GetOutputStreams(int32_t& count) override { return m_pCurrent->GetOutputStreams(count); }
    bool PutCurrentStream(int32_t stream) override { return m_pCurrent->PutCurrentStream(stream); }
    bool GetStreamType(MajorType& type) override { return m_pCurrent->GetStreamType(type); }
    bool GetStreamMediaType(MediaType& type) override {
        return m_pCurrent->GetStreamMediaType(type);
    }
    void FreeMediaType(MediaType& type) override { m_pCurrent->FreeMediaType(type); }
    bool GetBitmapBitsSize(double streamTime, int32_t width, int32_t height,
                           int64_t& byteCount) override {
        return m_pCurrent->GetBitmapBitsSize(streamTime, width, height, byteCount);
    }
    bool GetBitmapBits(double streamTime, uint8_t* buffer, int64_t bufferSize, int32_t width,
                       int32_t height) override {
        return m_pCurrent->GetBitmapBits(streamTime, buffer, bufferSize, width, height);
    }
    PictureStatus GetPicture(double streamTime, int32_t width, int32_t height, int64_t byteCount,
                             std::unique_ptr<IDecodedPicture>& picture) override {
        return m_pCurrent->GetPicture(streamTime, width, height, byteCount, picture);
    }
    const DetectorReport& Report() const override { return m_pCurrent->Report(); }

private:
    std::unique_ptr<IMediaDetector> m_pFfmpeg;
    std::unique_ptr<IMediaDetector> m_pHeif;
    // Until a file is named, the FFmpeg detector answers (and refuses) every query.
    IMediaDetector* m_pCurrent = m_pFfmpeg.get();
};

}  // namespace

std::unique_ptr<IMediaDetector> CreateMediaDetector() {
    std::unique_ptr<IMediaDetector> ffmpeg = CreateFfmpegMediaDetector();
    std::unique_ptr<IMediaDetector> heif = CreateHeifMediaDetector();
    if (!ffmpeg || !heif) {
        return nullptr;
    }
    return std::make_unique<CChoosingMediaDetector>(std::move(ffmpeg), std::move(heif));
}

}  // namespace imbrica
