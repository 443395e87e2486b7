// SPDX-License-Identifier: GPL-3.0-or-later
#include <new>
#include <utility>

#include "vexel/BinSnap.h"
#include "vexel/EntropyImage.h"
#include "vexel/KMeansBins.h"
#include "vexel/NewVexelClassify.h"
#include "vexel/VexelEngine.h"

namespace imbrica {

// Classifies a frame's pixels by the ranges of the picked attribute rows, first fitted to fixed or
// K-means bins if the mode asks for it, and leaves the picture in the engine's one-byte result,
// optionally turned into its entropy image. A new frame must go through the preparation, which
// readies the result and forgets the cached bins; after that the computation can run again with
// other settings. K-means bounds are kept per row for one bin count, so a repeated run on the same
// planes skips the clustering.
Status CVexelEngine::BeginNewVexel(int32_t width, int32_t height, const NewVexelRequest& request) {
    const Status prepared = PrepareNewVexel(width, height);
    return prepared.Ok() ? ComputeNewVexel(request) : prepared;
}

Status CVexelEngine::PrepareNewVexel(int32_t width, int32_t height) {
    if (!Prepare(nullptr, width, height, 1)) {
        return {StatusCode::LowMemory};
    }
    // The only place the bin cache is emptied: every new frame passes through here before the
    // new vexel is computed for it.
    for (int32_t& count : m_nBinCount) {
        // Matches no bin count within the limits, so the next lookup of each row misses.
        count = -1;
    }
    return {};
}

Status CVexelEngine::ComputeNewVexel(const NewVexelRequest& request) {
    if (!HasResultOf(1)) {
        return {};
    }
    // A bin value outside the limits leaves the previous picture and measures in place and returns
    // a default status.
    if (!kBins.limit.Holds(request.bins)) {
        return {};
    }
    const size_t pixelCount = size_t(m_nWidth) * size_t(m_nHeight);
    AttributeSelection selection;
    Status status = SnapRanges(request, pixelCount, selection);
    if (!status.Ok()) {
        return status;
    }
    ClassifyNewVexel(selection, pixelCount, m_pResult.get());
    // Measured before the entropy step, which puts another picture in the result.
    m_newVexelMeasures = MeasureNewVexel(m_pResult.get(), pixelCount);

    if (request.entropy) {
        // Only the code is taken over: assigning the whole status would lose the empty cluster
        // count from SnapRanges.
        status.code = ApplyEntropy().code;
    }
    return status;
}

// Snaps a copy of the request's selection, so the request keeps its unsnapped ranges for the next
// run. K-means bins, when asked for, are looked up or computed in Decision mode too, where they
// change no range but still fill the cache.
Status CVexelEngine::SnapRanges(const NewVexelRequest& request, size_t pixelCount,
                                AttributeSelection& selection) {
    const int32_t bins = request.bins;
    selection = request.selection;
    Status status;
    if (!kBins.limit.Holds(bins)) {
        return status;  // the ranges as given: no bins to snap them to
    }

    BinSet binSets[kAttributeRowCount];
    if (request.kmeans) {
        for (int k = 0; k < kAttributeRowCount; ++k) {
            if (selection.pixels[k] == nullptr) {
                continue;
            }
            BinSet& set = binSets[k];
            set.pLow.reset(new (std::nothrow) int32_t[size_t(bins)]);
            set.pHigh.reset(new (std::nothrow) int32_t[size_t(bins)]);
            if (!set.pLow || !set.pHigh) {
                status.code = StatusCode::LowMemory;
                return status;
            }
            if (!LookupBins(bins, k + 1, set)) {
                const Status kmeans = ComputeKMeansBins(bins, selection.pixels[k], pixelCount, set);
                status.emptyClusters += kmeans.emptyClusters;
                if (!kmeans.Ok()) {
                    status.code = kmeans.code;
                    return status;
                }
                // Reached only after a successful run, so a failure never marks the row as cached.
                StoreBins(bins, k + 1, set);
            }
        }
    }

    if (request.mode == NewVexelMode::None) {
        status.code = StatusCode::NoSnapMode;
        return status;
    }
    if (request.mode != NewVexelMode::Decision) {
        const SnapMode mode =
            request.mode == NewVexelMode::Upper ? SnapMode::Upper : SnapMode::Lower;
        for (int k = 0; k < kAttributeRowCount; ++k) {
            if (selection.pixels[k] == nullptr) {
                continue;
            }
            ValueRange& range = selection.ranges[k];
            range = request.kmeans ? SnapToKMeansBins(range, bins, binSets[k].pLow.get(),
                                                      binSets[k].pHigh.get(), mode)
                                   : SnapToFixedBins(range, bins, mode);
        }
    }

    return status;
}

// Each row remembers a single bin count: after runs with 8 and then 10 bins, asking for 8 again
// misses and the clustering is repeated. A miss leaves the set untouched.
bool CVexelEngine::LookupBins(int32_t bins, int row, BinSet& binSet) const {
    if (m_nBinCount[row - 1] != bins) {
        return false;
    }
    const BinBounds& cached = m_binBounds[row - 1];
    for (int32_t j = 0; j < bins; ++j) {
        binSet.pLow[size_t(j)] = cached.nLow[j];
        binSet.pHigh[size_t(j)] = cached.nHigh[j];
    }
    return true;
}

void CVexelEngine::StoreBins(int32_t bins, int row, const BinSet& binSet) {
    m_nBinCount[row - 1] = bins;
    BinBounds& cached = m_binBounds[row - 1];
    for (int32_t j = 0; j < bins; ++j) {
        cached.nLow[j] = binSet.pLow[size_t(j)];
        cached.nHigh[j] = binSet.pHigh[size_t(j)];
    }
}

Status CVexelEngine::ComputeKMeansBins(int32_t bins, const uint8_t* pixels, size_t pixelCount,
                                       BinSet& binSet) {
    if (!ComputeKMeansBinBounds(pixels, pixelCount, bins, binSet.pLow.get(), binSet.pHigh.get())) {
        // Without its working memory the run cannot give bins: a failure, hence exit code 1.
        return {StatusCode::FatalLowMemory};
    }
    Status status;
    for (int32_t j = 0; j < bins; ++j) {
        status.emptyClusters += IsEmptyBin(binSet.pLow[size_t(j)], binSet.pHigh[size_t(j)]);
    }
    return status;
}

Status CVexelEngine::ApplyEntropy() {
    if (!HasResultOf(1)) {
        return {};
    }
    // Into a spare of the image's size (the image the last entropy image replaced), which the
    // image then becomes: no fresh buffer a step.
    const size_t bytes = size_t(m_nWidth) * size_t(m_nHeight);
    std::unique_ptr<uint8_t[]> entropy = BufferOf(bytes);
    if (!entropy) {
        return {StatusCode::LowMemory};
    }
    ComputeEntropyImage(m_pResult.get(), m_nWidth, m_nHeight, entropy.get());
    // The swap comes last because the entropy image is computed from the old result, which also
    // stays in place if no buffer can be had. Pointers taken to the old result no longer match the
    // current one afterwards.
    m_spares.Put(std::exchange(m_pResult, std::move(entropy)), bytes);
    return {};
}

}  // namespace imbrica
