#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "cli/CliServices.h"
#include "cli/RowOptions.h"
#include "colour/AttributeSlots.h"
#include "frame/FrameSource.h"
#include "vexel/VexelHost.h"

namespace imbrica::cli {

// The "New vexel" group of the window as command-line options: the picked rows with their
// centres and widths, the bin value, the snapping mode, "K-means bins" and "Entropy".
struct NewVexelSettings {
    PickedRows rows;
    int32_t bins = 1;
    ViewCheck mode = ViewCheck::Decision;  // NewUpper, NewLower or Decision
    bool kmeans = false;
    bool entropy = false;
};

// The engine's host for the new vexel on the command line: "New vexel" checked, the settings as
// the check states, and the attribute images of the picked rows.
class NewVexelHost : public IVexelHost {
public:
    NewVexelHost(CliServices& services, const AttributeSlots& slots, NewVexelSettings settings)
        : m_services(services), m_slots(slots), m_settings(settings) {}

    int32_t BlockHeight() const override { return 2; }
    int32_t BlockWidth() const override { return 2; }
    int32_t ShiftY() const override { return 0; }
    int32_t ShiftX() const override { return 0; }
    uint8_t Threshold() const override { return 128; }
    int32_t Bins() const override { return m_settings.bins; }
    bool IsChecked(ViewCheck check) const override;
    void GetAttributeRanges(AttributeSelection& selection) const override;
    void ShowImage(const uint8_t*, bool) override {}
    void OnAllShifts() override {}
    void ResetVexelControls() override {}
    void EnableVexelControls(bool) override {}
    std::unique_ptr<IProgress> OpenProgress(const std::string&) override { return nullptr; }
    IUserServices& Services() override { return m_services; }

private:
    CliServices& m_services;
    const AttributeSlots& m_slots;
    NewVexelSettings m_settings;
};

// Computes the attribute images of the slots marked in `needed` (index slot - 1) from the
// frame; the others stay empty.
void ComputeAttributeSlots(const CFrameSource& source, const std::array<bool, 9>& needed,
                           AttributeSlots& slots, IUserServices& services);

}  // namespace imbrica::cli
