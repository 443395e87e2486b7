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

void CVexelEngine::Attach(IVexelHost* dlg) {
    m_pDlg = dlg;
    m_pDlg->ResetVexelControls();
}

bool CVexelEngine::Prepare(const uint8_t* source, int32_t width, int32_t height,
                           int bytesPerPixel) {
    m_nWidth = width;
    m_nHeight = height;
    m_pSource = source;
    m_bOwnsSource = false;
    m_pResult.reset();
    m_nResultBytesPerPixel = 0;
    const size_t bytes = size_t(width) * size_t(height) * size_t(bytesPerPixel);
    m_pResult = AllocateBytes(bytes);
    if (m_pResult) {
        m_nResultBytesPerPixel = bytesPerPixel;
    } else {
        m_pDlg->Services().ShowMessage("Low memory!");
        return false;
    }
    return true;
}

void CVexelEngine::SetAggregate(int32_t aggregate) {
    m_nAggregate = aggregate;
    Recompute();
}

bool CVexelEngine::ComputeSelectedApproximation() {
    IVexelHost& host = *m_pDlg;
    if (host.IsChecked(ViewCheck::Upper)) {
        ComputeUpper();
    } else if (host.IsChecked(ViewCheck::Lower)) {
        ComputeLower();
    } else if (host.IsChecked(ViewCheck::Border)) {
        ComputeBorder();
    } else {
        return false;
    }
    return true;
}

void CVexelEngine::Recompute() {
    IVexelHost& host = *m_pDlg;
    if (host.IsChecked(ViewCheck::Vexel)) {
        if (host.IsChecked(ViewCheck::RgbImage)) {
            ComputeRgbMosaic();
            if (m_pResult) {
                host.ShowImage(m_pResult.get(), false);
            }
            return;
        }
        if (host.IsChecked(ViewCheck::AllShifts)) {
            host.OnAllShifts();
            return;
        }
        // With an approximation selected, a new grid recomputes it, not the mosaic.
        if (!ComputeSelectedApproximation()) {
            ComputeMosaic();
        }
        if (m_pResult) {
            host.ShowImage(m_pResult.get(), true);
        }
        return;
    }
    if (host.IsChecked(ViewCheck::NewVexel)) {
        ComputeNewVexel();
        if (m_pResult) {
            host.ShowImage(m_pResult.get(), true);
        }
    }
}

void CVexelEngine::RecomputeApproximation() {
    IVexelHost& host = *m_pDlg;
    if (host.IsChecked(ViewCheck::AllShifts)) {
        host.OnAllShifts();
        return;
    }
    if (ComputeSelectedApproximation() && m_pResult) {
        host.ShowImage(m_pResult.get(), true);
    }
}

void CVexelEngine::EnableVexelControls(bool enable) {
    m_pDlg->EnableVexelControls(enable);
}

}  // namespace imbrica
