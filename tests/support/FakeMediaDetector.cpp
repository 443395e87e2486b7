// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeMediaDetector.h"

#include <cstdlib>
#include <cstring>

namespace imbrica::test {

// Plays a scripted picture through the detector interface, so a load can succeed or fail at a
// chosen step without a real file. Opening clears the report, the queries then copy fields of the
// shared picture, and retrieval delivers pixels and damage text. Since the picture is shared, a
// change made to it between calls shows in the next answer.
bool FakeMediaDetector::PutFilename(const std::string& fileName) {
    openedNames.push_back(fileName);
    m_report = DetectorReport{};
    m_report.systemError = m_picture->failOpen ? m_picture->openError : 0;
    return !m_picture->failOpen;
}

bool FakeMediaDetector::GetOutputStreams(int32_t& count) {
    count = m_picture->streams;
    return !m_picture->failStreams;
}

bool FakeMediaDetector::PutCurrentStream(int32_t) {
    return !m_picture->failPutStream;
}

bool FakeMediaDetector::GetStreamType(MajorType& type) {
    type = m_picture->majorType;
    return !m_picture->failStreamType;
}

bool FakeMediaDetector::GetStreamMediaType(MediaType& type) {
    type.formatType = m_picture->formatType;
    type.width = m_picture->width;
    type.height = m_picture->height;
    return !m_picture->failMediaType;
}

bool FakeMediaDetector::GetBitmapBitsSize(double, int32_t width, int32_t height,
                                          int64_t& byteCount) {
    // Widening width first keeps the product in 64 bits. Rows are counted without alignment
    // padding: 5 by 2 pixels give 40 + 30 = 70 bytes, plus extraBytes.
    byteCount = 40 + int64_t{width} * height * 3 + m_picture->extraBytes;
    return !m_picture->failSizeQuery;
}

bool FakeMediaDetector::GetBitmapBits(double, uint8_t* buffer, int64_t bufferSize, int32_t,
                                      int32_t) {
    if (m_picture->failRetrieval) {
        return false;
    }
    std::memset(buffer, 0, size_t(bufferSize));
    buffer[0] = 40;
    // Copies no more than the script holds or the space behind the header takes; bytes without a
    // scripted row stay zero from the memset.
    const size_t rows = std::min(m_picture->bottomUpRows.size(), size_t(bufferSize - 40));
    std::memcpy(buffer + 40, m_picture->bottomUpRows.data(), rows);
    m_report.damage = m_picture->damage;
    return true;
}

std::shared_ptr<FakePicture> GradientPicture(int32_t width, int32_t height) {
    auto picture = std::make_shared<FakePicture>();
    picture->width = width;
    picture->height = height;
    const std::vector<uint8_t> frame = GradientFrame(width, height);
    const size_t rowBytes = size_t(width) * 3;
    // Appending the last row first turns the top-down frame bottom-up: for height 2, row 1 is
    // stored before row 0.
    for (int32_t y = height - 1; y >= 0; --y) {
        picture->bottomUpRows.insert(picture->bottomUpRows.end(), frame.begin() + y * rowBytes,
                                     frame.begin() + (y + 1) * rowBytes);
    }
    return picture;
}

std::vector<uint8_t> GradientFrame(int32_t width, int32_t height) {
    std::vector<uint8_t> frame;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // The casts keep the low eight bits, so x = 200 and y = 100 store 44 for their sum of
            // 300.
            frame.push_back(uint8_t(x));
            frame.push_back(uint8_t(y));
            frame.push_back(uint8_t(x + y));
        }
    }
    return frame;
}

}  // namespace imbrica::test
