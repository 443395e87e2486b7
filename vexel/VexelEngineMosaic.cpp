// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>

#include "vexel/MosaicKernels.h"
#include "vexel/VexelEngine.h"

namespace imbrica {

namespace {

// The aggregates the mosaic kernels compute; another computes nothing.
bool KnownAggregate(int32_t aggregate) {
    return aggregate >= kAverage && aggregate <= kMedian;
}

}  // namespace

// The result buffer starts as a copy of the source. Block computations write only the pixels
// inside their blocks, so the strips no block covers (the rows and columns before the shifts,
// the right and bottom strips without a whole block, always the last row and column) show the
// picture itself, unchanged, in the mosaic and in the approximations alike, and never leftover
// memory. Until the next preparation a pixel that a later grid leaves outside keeps the value
// the last computation wrote there.
//
// Only the strips are copied before the first computation, which writes every pixel of every
// block; when it writes none (an aggregate it does not know, no median scratch) the rest of the
// source follows, so the result never shows memory nobody wrote.
Status CVexelEngine::BuildMosaicOf(const uint8_t* pixels, int32_t width, int32_t height,
                                   int channels, const MosaicRequest& request) {
    if (!Prepare(pixels, width, height, channels)) {
        return {StatusCode::LowMemory};
    }
    if (KnownAggregate(request.aggregate)) {
        CopyOutsideBlocks(request.block, channels);
    } else {
        CopySource(channels);
    }
    const Status status = ComputeMosaicOf(channels, request);
    if (!status.Ok()) {
        CopySource(channels);
    }
    return status;
}

Status CVexelEngine::BuildRgbMosaic(const uint8_t* pixels, int32_t width, int32_t height,
                                    const MosaicRequest& request) {
    return BuildMosaicOf(pixels, width, height, 3, request);
}

Status CVexelEngine::BuildMosaic(const uint8_t* pixels, int32_t width, int32_t height,
                                 const MosaicRequest& request) {
    return BuildMosaicOf(pixels, width, height, 1, request);
}

// The mosaic of the source with `channels` bytes a pixel. The median's scratch is allocated
// once per computation; without it no block is written.
Status CVexelEngine::ComputeMosaicOf(int channels, const MosaicRequest& request) {
    const int32_t aggregate = request.aggregate;
    if (!HasResultOf(channels) || m_pSource == nullptr || !KnownAggregate(aggregate) ||
        !request.block.Valid()) {
        return {};
    }
    const BlockGrid grid = request.block.GridOf(m_nWidth, m_nHeight);
    if (aggregate != kMedian) {
        MosaicBlocks(m_pSource, m_pResult.get(), m_nWidth, channels, grid, aggregate, nullptr);
        return {};
    }
    std::unique_ptr<uint8_t[]> memory;
    MedianScratch* scratch = NewMedianScratches(memory, 1);
    if (!scratch) {
        return {StatusCode::LowMemory};
    }
    MosaicBlocks(m_pSource, m_pResult.get(), m_nWidth, channels, grid, aggregate, scratch);
    return {};
}

Status CVexelEngine::ComputeRgbMosaic(const MosaicRequest& request) {
    return ComputeMosaicOf(3, request);
}

Status CVexelEngine::ComputeMosaic(const MosaicRequest& request) {
    return ComputeMosaicOf(1, request);
}

}  // namespace imbrica
