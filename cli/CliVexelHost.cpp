/*
 * Hosts the vexel engine with no window, so that a picture can be computed from fixed settings.
 * The engine is attached on construction, and hands finished pictures to ShowImage, which keeps a
 * copy of the latest for the caller. OnAllShifts either has the engine recompute one approximation
 * or shows a union built in a temporary buffer.
 */
#include "cli/CliVexelHost.h"

#include <cstring>

#include "frame/Allocate.h"

namespace imbrica::cli {

namespace {

// The command line shows no progress.
class SilentProgress : public IProgress {
public:
    void SetStatusText(const std::string&) override {}
    void AddProgress(double) override {}
    void SetBarRange(int, int) override {}
    void Step() override {}
};

}  // namespace

CliVexelHost::CliVexelHost(IUserServices& services, int32_t width, int32_t height)
    : m_services(services), m_nWidth(width), m_nHeight(height) {
    // m_engine is declared last, so every other field is initialised before the engine receives
    // this pointer.
    m_engine.Attach(this);
}

void CliVexelHost::SetBlock(int32_t blockHeight, int32_t blockWidth, int32_t shiftY,
                            int32_t shiftX) {
    m_nBlockHeight = blockHeight;
    m_nBlockWidth = blockWidth;
    m_nShiftY = shiftY;
    m_nShiftX = shiftX;
}

void CliVexelHost::ShowImage(const uint8_t* pixels, bool grey) {
    const size_t bytes = size_t(m_nWidth) * size_t(m_nHeight) * (grey ? 1 : 3);
    // The assignment frees the previous picture before the copy below, so pixels must not be the
    // buffer that Shown() returned.
    m_pShown = AllocateBytes(bytes);
    if (!m_pShown) {
        FatalLowMemory(m_services);
    }
    std::memcpy(m_pShown.get(), pixels, bytes);
    m_bShownGrey = grey;
}

void CliVexelHost::OnAllShifts() {
    if (!IsChecked(ViewCheck::AllShifts)) {
        m_engine.RecomputeApproximation();
        return;
    }
    const size_t bytes = size_t(m_nWidth) * size_t(m_nHeight);
    std::unique_ptr<uint8_t[]> shiftUnion = AllocateBytes(bytes);
    if (!shiftUnion) {
        FatalLowMemory(m_services);
    }
    std::memset(shiftUnion.get(), 0, bytes);
    m_engine.ComputeShiftUnion(shiftUnion.get());
    ShowImage(shiftUnion.get(), true);
}

std::unique_ptr<IProgress> CliVexelHost::OpenProgress(const std::string&) {
    return std::make_unique<SilentProgress>();
}

}  // namespace imbrica::cli
