#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "vexel/VexelEngine.h"
#include "vexel/VexelHost.h"

namespace imbrica::cli {

// The vexel engine's host for one command-line run: the block size, shifts, threshold and the
// checked views are fixed by the options; the "All shifts" handler is the window's, and what
// the engine shows is kept as the picture to write.
class CliVexelHost : public IVexelHost {
public:
    // width x height is the frame's size, the size of every picture shown.
    CliVexelHost(IUserServices& services, int32_t width, int32_t height);

    void SetBlock(int32_t blockHeight, int32_t blockWidth, int32_t shiftY, int32_t shiftX);
    void SetThreshold(uint8_t threshold) { m_nThreshold = threshold; }
    void Check(ViewCheck check) { m_checked.insert(check); }
    CVexelEngine& Engine() { return m_engine; }

    // The last picture shown (a copy), or null when nothing was shown.
    const uint8_t* Shown() const { return m_pShown.get(); }
    bool ShownGrey() const { return m_bShownGrey; }

    int32_t BlockHeight() const override { return m_nBlockHeight; }
    int32_t BlockWidth() const override { return m_nBlockWidth; }
    int32_t ShiftY() const override { return m_nShiftY; }
    int32_t ShiftX() const override { return m_nShiftX; }
    uint8_t Threshold() const override { return m_nThreshold; }
    int32_t Bins() const override { return 1; }
    bool IsChecked(ViewCheck check) const override { return m_checked.count(check) != 0; }
    void GetAttributeRanges(AttributeSelection& selection) const override {
        selection = AttributeSelection{};
    }
    void ShowImage(const uint8_t* pixels, bool grey) override;
    // With "All shifts" checked: a zero-filled shift union of the frame's size, the engine's
    // union of the selected approximation into it, shown; without it, the single
    // approximation. A union that cannot be had ends the program (code 1).
    void OnAllShifts() override;
    void ResetVexelControls() override {}
    void EnableVexelControls(bool) override {}
    std::unique_ptr<IProgress> OpenProgress(const std::string& caption = {}) override;
    IUserServices& Services() override { return m_services; }

private:
    IUserServices& m_services;
    int32_t m_nWidth;
    int32_t m_nHeight;
    int32_t m_nBlockHeight = 2;
    int32_t m_nBlockWidth = 2;
    int32_t m_nShiftY = 0;
    int32_t m_nShiftX = 0;
    uint8_t m_nThreshold = 128;
    std::set<ViewCheck> m_checked;
    std::unique_ptr<uint8_t[]> m_pShown;
    bool m_bShownGrey = false;
    CVexelEngine m_engine;
};

}  // namespace imbrica::cli
