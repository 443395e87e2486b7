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

// The buffers of the last preparation become spares: one of the same size is written again
// rather than a fresh one faulted in page by page. Spares of sizes no buffer of this
// preparation has (result, union, entropy image) are freed.
bool CVexelEngine::Prepare(const uint8_t* source, int32_t width, int32_t height,
                           int bytesPerPixel) {
    const size_t oldPixels = size_t(m_nWidth) * size_t(m_nHeight);
    m_spares.Put(std::move(m_pResult), oldPixels * size_t(m_nResultBytesPerPixel));
    m_spares.Put(std::move(m_pShiftUnion), oldPixels);
    m_nResultBytesPerPixel = 0;
    m_bSweepMade = false;
    m_nWidth = width;
    m_nHeight = height;
    m_pSource = source;
    const size_t pixels = size_t(width) * size_t(height);
    const size_t bytes = pixels * size_t(bytesPerPixel);
    m_spares.KeepOnly(bytes, pixels);
    m_pResult = BufferOf(bytes);
    if (!m_pResult) {
        return false;
    }
    m_nResultBytesPerPixel = bytesPerPixel;
    return true;
}

std::unique_ptr<uint8_t[]> CVexelEngine::BufferOf(size_t bytes) {
    std::unique_ptr<uint8_t[]> buffer = m_spares.Take(bytes);
    return buffer ? std::move(buffer) : AllocateBytes(bytes);
}

// Rows above and below the bands whole, and in each band's rows the columns left and right of
// its blocks: the buffer is written once, by this copy or by the computation, never both.
void CVexelEngine::CopyOutsideBlocks(const BlockParams& block, int channels) {
    const size_t stride = size_t(m_nWidth) * size_t(channels);
    const uint8_t* source = m_pSource;
    uint8_t* result = m_pResult.get();
    const BlockGrid grid = block.Valid() ? block.GridOf(m_nWidth, m_nHeight) : BlockGrid{};
    if (grid.Empty()) {
        CopySource(channels);
        return;
    }
    const PixelRect blocks = grid.Blocks();
    const size_t top = size_t(blocks.top);
    const size_t bottom = size_t(blocks.bottom);
    const size_t left = size_t(blocks.left) * size_t(channels);
    const size_t right = size_t(blocks.right) * size_t(channels);
    std::memcpy(result, source, top * stride);
    for (size_t y = top; y < bottom; ++y) {
        std::memcpy(result + y * stride, source + y * stride, left);
        std::memcpy(result + y * stride + right, source + y * stride + right, stride - right);
    }
    std::memcpy(result + bottom * stride, source + bottom * stride,
                (size_t(m_nHeight) - bottom) * stride);
}

void CVexelEngine::CopySource(int channels) {
    std::memcpy(m_pResult.get(), m_pSource,
                size_t(m_nWidth) * size_t(m_nHeight) * size_t(channels));
}

std::unique_ptr<uint8_t[]> CVexelEngine::TakeResult() {
    m_nResultBytesPerPixel = 0;
    return std::move(m_pResult);
}

}  // namespace imbrica
