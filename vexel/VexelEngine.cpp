// SPDX-License-Identifier: GPL-3.0-or-later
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

// Rows above and below the bands whole, and in each band's rows the columns left and right of
// its blocks: a fresh buffer is written once, by this copy or by the computation, never both.
void CVexelEngine::CopyOutsideBlocks(const BlockParams& block, int channels) {
    const size_t stride = size_t(m_nWidth) * size_t(channels);
    const uint8_t* source = m_pSource;
    uint8_t* result = m_pResult.get();
    const BlockGrid grid =
        block.Valid() ? block.GridOf(m_nWidth, m_nHeight) : BlockGrid{};
    if (grid.Empty()) {
        std::memcpy(result, source, stride * size_t(m_nHeight));
        return;
    }
    const size_t top = size_t(grid.shiftY);
    const size_t bottom = size_t(grid.BandTop(grid.bands));
    const size_t left = size_t(grid.shiftX) * size_t(channels);
    const size_t right = size_t(grid.BlockLeft(grid.columns)) * size_t(channels);
    std::memcpy(result, source, top * stride);
    for (size_t y = top; y < bottom; ++y) {
        std::memcpy(result + y * stride, source + y * stride, left);
        std::memcpy(result + y * stride + right, source + y * stride + right, stride - right);
    }
    std::memcpy(result + bottom * stride, source + bottom * stride,
                (size_t(m_nHeight) - bottom) * stride);
}

std::unique_ptr<uint8_t[]> CVexelEngine::TakeResult() {
    m_nResultBytesPerPixel = 0;
    return std::move(m_pResult);
}

}  // namespace imbrica
