#include <new>

#include "frame/Allocate.h"
#include "vexel/BinSnap.h"
#include "vexel/EntropyImage.h"
#include "vexel/KMeansBins.h"
#include "vexel/NewVexelClassify.h"
#include "vexel/VexelEngine.h"

namespace imbrica {

void CVexelEngine::BeginNewVexel(int32_t width, int32_t height) {
    if (!Prepare(nullptr, width, height, 1)) {
        return;
    }
    // The only place the bin cache is emptied: every new frame passes through here before the
    // new vexel is computed for it.
    for (int32_t& count : m_nBinCount) {
        count = -1;
    }
    ComputeNewVexel();
}

void CVexelEngine::ComputeNewVexel() {
    if (!HasResultOf(1)) {
        return;
    }
    IVexelHost& host = *m_pDlg;
    IUserServices& services = host.Services();
    WaitCursor wait(services);

    const int32_t bins = host.Bins();
    const size_t pixelCount = size_t(m_nWidth) * size_t(m_nHeight);
    AttributeSelection selection;
    host.GetAttributeRanges(selection);

    BinSet binSets[kAttributeRowCount];
    const bool kmeans = host.IsChecked(ViewCheck::KMeansBins);
    if (kmeans) {
        for (int k = 0; k < kAttributeRowCount; ++k) {
            if (selection.pixels[k] == nullptr) {
                continue;
            }
            BinSet& set = binSets[k];
            set.pLow.reset(new (std::nothrow) int32_t[size_t(bins)]);
            set.pHigh.reset(new (std::nothrow) int32_t[size_t(bins)]);
            if (!set.pLow || !set.pHigh) {
                services.ShowMessage("Low memory!");
                return;
            }
            if (!LookupBins(bins, k + 1, set)) {
                ComputeKMeansBins(bins, selection.pixels[k], set);
                StoreBins(bins, k + 1, set);
            }
        }
    }

    SnapMode mode;
    bool snap = true;
    if (host.IsChecked(ViewCheck::NewUpper)) {
        mode = SnapMode::Upper;
    } else if (host.IsChecked(ViewCheck::NewLower)) {
        mode = SnapMode::Lower;
    } else if (host.IsChecked(ViewCheck::Decision)) {
        snap = false;
    } else {
        services.ShowMessage("Not even one box for new vexel checked!");
        return;
    }
    if (snap) {
        for (int k = 0; k < kAttributeRowCount; ++k) {
            if (selection.pixels[k] == nullptr) {
                continue;
            }
            ValueRange& range = selection.ranges[k];
            range = kmeans ? SnapToKMeansBins(range, bins, binSets[k].pLow.get(),
                                              binSets[k].pHigh.get(), mode)
                           : SnapToFixedBins(range, bins, mode);
        }
    }

    ClassifyNewVexel(selection, pixelCount, m_pResult.get());
    m_newVexelMeasures = MeasureNewVexel(m_pResult.get(), pixelCount);

    if (host.IsChecked(ViewCheck::Entropy)) {
        ApplyEntropy();
    }
}

bool CVexelEngine::LookupBins(int32_t bins, int row, BinSet& binSet) {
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

void CVexelEngine::ComputeKMeansBins(int32_t bins, const uint8_t* pixels, BinSet& binSet) {
    IUserServices& services = m_pDlg->Services();
    const size_t pixelCount = size_t(m_nWidth) * size_t(m_nHeight);
    if (!ComputeKMeansBinBounds(pixels, pixelCount, bins, binSet.pLow.get(), binSet.pHigh.get())) {
        // Without its working memory the run cannot give bins: a failure, hence exit code 1.
        FatalLowMemory(services, 1);
    }
    for (int32_t j = 0; j < bins; ++j) {
        if (IsEmptyBin(binSet.pLow[size_t(j)], binSet.pHigh[size_t(j)])) {
            services.ShowMessage("Empty cluster in KMeans(..)!");
        }
    }
}

void CVexelEngine::ApplyEntropy() {
    if (!HasResultOf(1)) {
        return;
    }
    std::unique_ptr<uint8_t[]> entropy = AllocateBytes(size_t(m_nWidth) * size_t(m_nHeight));
    if (!entropy) {
        m_pDlg->Services().ShowMessage("Low memory!");
        return;
    }
    ComputeEntropyImage(m_pResult.get(), m_nWidth, m_nHeight, entropy.get());
    m_pResult = std::move(entropy);
}

}  // namespace imbrica
