#include "vexel/ApproximationKernels.h"
#include "vexel/HostGrid.h"
#include "vexel/ShiftUnion.h"
#include "vexel/VexelEngine.h"

namespace imbrica {

namespace {

// The approximation the host's radio buttons select, in the order "Upper", "Lower", "Border";
// false when none is checked.
bool SelectedApproximation(const IVexelHost& host, Approximation& kind) {
    if (host.IsChecked(ViewCheck::Upper)) {
        kind = Approximation::Upper;
    } else if (host.IsChecked(ViewCheck::Lower)) {
        kind = Approximation::Lower;
    } else if (host.IsChecked(ViewCheck::Border)) {
        kind = Approximation::Border;
    } else {
        return false;
    }
    return true;
}

void Approximate(const IVexelHost& host, const uint8_t* source, uint8_t* result, int32_t width,
                 int32_t height, Approximation kind) {
    BlockGrid grid;
    if (source == nullptr || result == nullptr || !HostGrid(host, width, height, grid)) {
        return;
    }
    ApproximateBlocks(source, result, width, grid, host.Threshold(), kind);
}

}  // namespace

void CVexelEngine::ComputeUpper() {
    if (!HasResultOf(1)) {
        return;
    }
    Approximate(*m_pDlg, m_pSource, m_pResult.get(), m_nWidth, m_nHeight, Approximation::Upper);
}

void CVexelEngine::ComputeLower() {
    if (!HasResultOf(1)) {
        return;
    }
    Approximate(*m_pDlg, m_pSource, m_pResult.get(), m_nWidth, m_nHeight, Approximation::Lower);
}

void CVexelEngine::ComputeBorder() {
    if (!HasResultOf(1)) {
        return;
    }
    Approximate(*m_pDlg, m_pSource, m_pResult.get(), m_nWidth, m_nHeight, Approximation::Border);
}

// The same bytes as approximating every shift in turn and merging its white blocks, in one
// pass (see UniteShifts). Its working memory belongs to the shift union: without it the
// program ends, as it does when the union itself cannot be had.
void CVexelEngine::ComputeShiftUnion(uint8_t* shiftUnion) {
    IVexelHost& host = *m_pDlg;
    Approximation kind;
    BlockGrid grid;
    if (m_pSource == nullptr || !HasResultOf(1) || !SelectedApproximation(host, kind) ||
        !GridWithShifts(host, m_nWidth, m_nHeight, 0, 0, grid)) {
        return;
    }
    if (!UniteShifts(m_pSource, m_pResult.get(), shiftUnion, m_nWidth, m_nHeight, grid.blockHeight,
                     grid.blockWidth, host.Threshold(), kind)) {
        FatalLowMemory(host.Services());
    }
}

}  // namespace imbrica
