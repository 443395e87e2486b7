#include "vexel/VexelEngine.h"

#include <cstring>

#include "frame/Allocate.h"

namespace imbrica {

CVexelEngine::CVexelEngine() {
    for (int32_t& count : m_nBinCount) {
        count = -1;
    }
    std::memset(m_binBounds, 0, sizeof m_binBounds);
}

CVexelEngine::~CVexelEngine() = default;

bool CVexelEngine::Prepare(const uint8_t* source, int32_t width, int32_t height,
                           int bytesPerPixel) {
    m_nWidth = width;
    m_nHeight = height;
    m_pSource = source;
    m_pResult.reset();
    m_pShiftUnion.reset();
    m_nResultBytesPerPixel = 0;
    const size_t bytes = size_t(width) * size_t(height) * size_t(bytesPerPixel);
    m_pResult = AllocateBytes(bytes);
    if (!m_pResult) {
        return false;
    }
    m_nResultBytesPerPixel = bytesPerPixel;
    return true;
}

std::unique_ptr<uint8_t[]> CVexelEngine::TakeResult() {
    m_nResultBytesPerPixel = 0;
    return std::move(m_pResult);
}

}  // namespace imbrica
