#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "cli/RowOptions.h"
#include "colour/AttributeSlots.h"
#include "vexel/VexelHost.h"

namespace imbrica::cli {

// The main window as the table command stands in for it: the "New vexel" view with "Decision"
// checked, the rows and ranges given with --row, the attribute slots of the loaded frame, and
// a progress display on stderr when that is a terminal.
class TableHost : public IVexelHost {
public:
    TableHost(IUserServices& services, const AttributeSlots& slots, const PickedRows& rows,
              std::FILE* progressStream);

    int32_t BlockHeight() const override { return 1; }
    int32_t BlockWidth() const override { return 1; }
    int32_t ShiftY() const override { return 0; }
    int32_t ShiftX() const override { return 0; }
    uint8_t Threshold() const override { return 128; }
    int32_t Bins() const override { return 4; }
    bool IsChecked(ViewCheck check) const override;
    void GetAttributeRanges(AttributeSelection& selection) const override;
    void ShowImage(const uint8_t*, bool) override {}
    void OnAllShifts() override {}
    void ResetVexelControls() override {}
    void EnableVexelControls(bool) override {}
    // Writes to the progress stream, or reports nowhere when there is none.
    std::unique_ptr<IProgress> OpenProgress(const std::string& caption = {}) override;
    IUserServices& Services() override { return m_services; }

private:
    IUserServices& m_services;
    const AttributeSlots& m_slots;
    PickedRows m_rows;
    std::FILE* m_pProgressStream;
};

// A progress display for a terminal: status lines as the window's label shows them ("&&" as
// "&"), and the bar's percentage, as the window computes it, rewritten in place.
std::unique_ptr<IProgress> MakeTerminalProgress(std::FILE* stream);

}  // namespace imbrica::cli
