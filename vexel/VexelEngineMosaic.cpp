#include <cstring>
#include <new>

#include "vexel/HostGrid.h"
#include "vexel/MosaicKernels.h"
#include "vexel/VexelEngine.h"

namespace imbrica {

// The result buffer starts as a copy of the source. Block computations write only the pixels
// inside their blocks, so the strips no block covers (the rows and columns before the shifts,
// the right and bottom strips without a whole block, always the last row and column) show the
// picture itself, unchanged, in the mosaic and in the approximations alike, and never leftover
// memory. Until the next preparation a pixel that a later grid leaves outside keeps the value
// the last computation wrote there.
void CVexelEngine::BuildRgbMosaic(const uint8_t* pixels, int32_t width, int32_t height) {
    if (!Prepare(pixels, width, height, 3)) {
        return;
    }
    std::memcpy(m_pResult.get(), pixels, size_t(width) * size_t(height) * 3);
    ComputeRgbMosaic();
}

void CVexelEngine::BuildMosaic(const uint8_t* pixels, int32_t width, int32_t height) {
    if (!Prepare(pixels, width, height, 1)) {
        return;
    }
    std::memcpy(m_pResult.get(), pixels, size_t(width) * size_t(height));
    ComputeMosaic();
}

namespace {

// The mosaic of the engine's source with `channels` bytes a pixel. The median's scratch is
// allocated once per computation; without it "Low memory!" is shown and no block is written.
void ComputeMosaicOf(IVexelHost& host, const uint8_t* source, uint8_t* result, int32_t width,
                     int32_t height, int channels, int32_t aggregate) {
    BlockGrid grid;
    if (source == nullptr || result == nullptr || aggregate < kAverage || aggregate > kMedian ||
        !HostGrid(host, width, height, grid)) {
        return;
    }
    if (aggregate != kMedian) {
        MosaicBlocks(source, result, width, channels, grid, aggregate, nullptr);
        return;
    }
    std::unique_ptr<uint8_t[]> memory = AllocateScratch(sizeof(MedianScratch));
    if (!memory) {
        host.Services().ShowMessage("Low memory!");
        return;
    }
    MedianScratch* scratch = new (memory.get()) MedianScratch{};  // zeroed: padding lanes too
    MosaicBlocks(source, result, width, channels, grid, aggregate, scratch);
}

}  // namespace

void CVexelEngine::ComputeRgbMosaic() {
    if (!HasResultOf(3)) {
        return;
    }
    ComputeMosaicOf(*m_pDlg, m_pSource, m_pResult.get(), m_nWidth, m_nHeight, 3, m_nAggregate);
}

void CVexelEngine::ComputeMosaic() {
    if (!HasResultOf(1)) {
        return;
    }
    ComputeMosaicOf(*m_pDlg, m_pSource, m_pResult.get(), m_nWidth, m_nHeight, 1, m_nAggregate);
}

}  // namespace imbrica
