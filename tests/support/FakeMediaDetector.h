// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/MediaDetector.h"

namespace imbrica::test {

// A detector that serves one scripted picture: bottom-up BGR rows behind a 40-byte header.
// Each step can be made to fail, to reach every message of a load.
struct FakePicture {
    int32_t width = 0;
    int32_t height = 0;  // as the media type states it; negative for top-down
    std::vector<uint8_t> bottomUpRows;
    int32_t streams = 1;
    MajorType majorType = MajorType::Video;
    FormatType formatType = FormatType::VideoInfo;
    bool failOpen = false, failStreams = false, failPutStream = false, failStreamType = false,
         failMediaType = false, failSizeQuery = false, failRetrieval = false;
    int64_t extraBytes = 0;  // padding the detector adds to the byte count
    // What the detector reports: the errno behind a failed open, the damage of the picture.
    int openError = 0;
    std::string damage;
};

class FakeMediaDetector : public IMediaDetector {
public:
    explicit FakeMediaDetector(std::shared_ptr<FakePicture> picture)
        : m_picture(std::move(picture)) {}

    bool PutFilename(const std::string& fileName) override;
    bool GetOutputStreams(int32_t& count) override;
    bool PutCurrentStream(int32_t stream) override;
    bool GetStreamType(MajorType& type) override;
    bool GetStreamMediaType(MediaType& type) override;
    bool GetBitmapBitsSize(double, int32_t width, int32_t height, int64_t& byteCount) override;
    bool GetBitmapBits(double, uint8_t* buffer, int64_t bufferSize, int32_t width,
                       int32_t height) override;

    std::vector<std::string> openedNames;

private:
    std::shared_ptr<FakePicture> m_picture;
};

// A picture whose pixel (x, y), y from the top, is (x, y, x + y) as blue, green, red.
std::shared_ptr<FakePicture> GradientPicture(int32_t width, int32_t height);

// The top-row-first frame GradientPicture stands for.
std::vector<uint8_t> GradientFrame(int32_t width, int32_t height);

}  // namespace imbrica::test
