// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>

#include "vexel/ApproximationKernels.h"
#include "vexel/ShiftUnion.h"
#include "vexel/VexelEngine.h"

namespace imbrica {

Status CVexelEngine::BuildApproximation(const uint8_t* pixels, int32_t width, int32_t height,
                                        const ApproximationRequest& request) {
    if (!Prepare(pixels, width, height, 1)) {
        return {StatusCode::LowMemory};
    }
    // One approximation writes every pixel of its blocks, so only the strips are copied; the
    // shift union works through the whole result.
    if (request.allShifts) {
        CopySource(1);
    } else {
        CopyOutsideBlocks(request.block, 1);
    }
    return ComputeApproximation(request);
}

// The union gives the same bytes as approximating every shift in turn and merging its white
// blocks, in one pass (see UniteShifts); with the measures of every threshold wanted, the union
// comes from the sweep's own pass over the source, which finds for each pixel the least
// threshold that blackens it in the upper and lower unions and walks the border's blocks beside.
// The union and its working memory are what the program cannot go on without.
Status CVexelEngine::ComputeApproximation(const ApproximationRequest& request) {
    m_bSweepMade = false;
    if (m_pSource == nullptr || !HasResultOf(1) || !request.block.Valid()) {
        return {};
    }
    if (!request.allShifts) {
        ApproximateBlocks(m_pSource, m_pResult.get(), m_nWidth,
                          request.block.GridOf(m_nWidth, m_nHeight), request.threshold,
                          request.kind);
        return {};
    }
    const size_t bytes = size_t(m_nWidth) * size_t(m_nHeight);
    if (!m_pShiftUnion) {
        m_pShiftUnion = BufferOf(bytes);
        if (!m_pShiftUnion) {
            return {StatusCode::FatalLowMemory};
        }
    }
    if (request.sweep) {
        const ApproximationMeasureRequest measured{m_pSource,     m_nWidth,          m_nHeight,
                                                   request.block, request.threshold, true};
        // Without the sweep's working memory the union is made alone, below.
        if (SweepAndUniteShifts(measured, request.kind, m_pResult.get(), m_pShiftUnion.get(),
                                m_sweep, request.planeValues) == MeasureStatus::Ok) {
            m_bSweepMade = true;
            return {};
        }
    }
    // The union writes every byte of it; without its working memory it writes none, and the
    // union shows black, as a union made of no shift.
    if (!UniteShifts(m_pSource, m_pResult.get(), m_pShiftUnion.get(), m_nWidth, m_nHeight,
                     request.block.blockHeight, request.block.blockWidth, request.threshold,
                     request.kind)) {
        std::memset(m_pShiftUnion.get(), 0, bytes);
        return {StatusCode::FatalLowMemory};
    }
    return {};
}

}  // namespace imbrica
