#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "cli/RowOptions.h"
#include "colour/AttributeSlots.h"
#include "frame/FrameSource.h"
#include "vexel/VexelEngine.h"
#include "vexel/VexelHost.h"

namespace imbrica::cli {

// The main window as one command-line run stands in for it: the block size, shifts, threshold,
// bin value, checked views and picked rows are fixed by the options; "All shifts" is handled
// as the window handles it; the last picture the engine shows is kept, to be written; progress
// goes to a terminal, or nowhere.
class CliHost : public IVexelHost {
public:
    // width x height is the frame's size, the size of every picture shown.
    CliHost(IUserServices& services, int32_t width, int32_t height);

    void SetBlock(int32_t blockHeight, int32_t blockWidth, int32_t shiftY, int32_t shiftX);
    void SetThreshold(uint8_t threshold) { m_nThreshold = threshold; }
    void SetBins(int32_t bins) { m_nBins = bins; }
    void Check(ViewCheck check) { m_checked.insert(check); }
    // The "New vexel" rows: each picked row reads its attribute slot.
    void SetRows(const AttributeSlots& slots, const PickedRows& rows);
    // Where progress is shown; null (the default) shows none.
    void SetProgressStream(std::FILE* stream) { m_pProgressStream = stream; }
    CVexelEngine& Engine() { return m_engine; }

    // The last picture shown (a copy), or null when nothing was shown.
    const uint8_t* Shown() const { return m_pShown.get(); }

    int32_t BlockHeight() const override { return m_nBlockHeight; }
    int32_t BlockWidth() const override { return m_nBlockWidth; }
    int32_t ShiftY() const override { return m_nShiftY; }
    int32_t ShiftX() const override { return m_nShiftX; }
    uint8_t Threshold() const override { return m_nThreshold; }
    int32_t Bins() const override { return m_nBins; }
    bool IsChecked(ViewCheck check) const override { return m_checked.count(check) != 0; }
    void GetAttributeRanges(AttributeSelection& selection) const override;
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
    int32_t m_nBins = 1;
    std::set<ViewCheck> m_checked;
    const AttributeSlots* m_pSlots = nullptr;
    PickedRows m_rows;
    std::FILE* m_pProgressStream = nullptr;
    std::unique_ptr<uint8_t[]> m_pShown;
    CVexelEngine m_engine;
};

// Computes the attribute images of the slots marked in `needed` (index slot - 1) from the
// frame, as "Create table" does, without progress; the others stay empty. A frame of more than
// 2^31 - 1 pixels cannot have attribute images: "Low memory!", "Fatal error", code 1.
void ComputeAttributeSlots(const CFrameSource& source, const std::array<bool, 9>& needed,
                           AttributeSlots& slots, IUserServices& services);

// A progress display for a terminal: status lines as the window's label shows them ("&&" as
// "&"), and the bar's percentage, as the window computes it, rewritten in place.
std::unique_ptr<IProgress> MakeTerminalProgress(std::FILE* stream);

}  // namespace imbrica::cli
