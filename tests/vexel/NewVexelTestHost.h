#pragma once

// A host for the new vexel: the "New vexel" group as plain fields (bin value, mode, "K-means
// bins", "Entropy", nine rows with their attribute images, centres and widths), recording what
// the engine shows.

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "support/FakeUserServices.h"
#include "vexel/VexelEngine.h"
#include "vexel/VexelHost.h"

namespace imbrica::test {

class NewVexelTestHost : public IVexelHost {
public:
    struct Row {
        const uint8_t* pixels = nullptr;  // null: the row is not picked
        int32_t centre = 0;
        int32_t width = 0;
    };

    int32_t BlockHeight() const override { return 2; }
    int32_t BlockWidth() const override { return 2; }
    int32_t ShiftY() const override { return 0; }
    int32_t ShiftX() const override { return 0; }
    uint8_t Threshold() const override { return 128; }
    int32_t Bins() const override { return bins; }
    bool IsChecked(ViewCheck check) const override { return checked.count(check) != 0; }

    void GetAttributeRanges(AttributeSelection& selection) const override {
        selection.pixels.fill(nullptr);
        for (int k = 0; k < kAttributeRowCount; ++k) {
            if (rows[size_t(k)].pixels != nullptr) {
                selection.pixels[size_t(k)] = rows[size_t(k)].pixels;
                selection.ranges[size_t(k)] =
                    RangeOfRow(rows[size_t(k)].centre, rows[size_t(k)].width);
            }
        }
    }

    void ShowImage(const uint8_t* pixels, bool grey) override {
        ++shownImages;
        lastShown = pixels;
        lastShownGrey = grey;
    }
    void OnAllShifts() override {}
    void ResetVexelControls() override {}
    void EnableVexelControls(bool) override {}
    std::unique_ptr<IProgress> OpenProgress(const std::string&) override { return nullptr; }
    IUserServices& Services() override { return services; }

    // Checks one of "Upper", "Lower", "Decision" and clears the other two.
    void SetMode(ViewCheck mode) {
        checked.erase(ViewCheck::NewUpper);
        checked.erase(ViewCheck::NewLower);
        checked.erase(ViewCheck::Decision);
        checked.insert(mode);
    }
    void SetChecked(ViewCheck check, bool on) {
        if (on) {
            checked.insert(check);
        } else {
            checked.erase(check);
        }
    }
    void Pick(int row, const uint8_t* pixels, int32_t centre, int32_t width) {
        rows[size_t(row - 1)] = {pixels, centre, width};
    }

    int32_t bins = 1;
    std::set<ViewCheck> checked{ViewCheck::NewVexel, ViewCheck::Decision};
    std::array<Row, kAttributeRowCount> rows{};
    FakeUserServices services;
    int shownImages = 0;
    const uint8_t* lastShown = nullptr;
    bool lastShownGrey = false;
};

// The engine with its bin cache open to the tests.
class NewVexelTestEngine : public CVexelEngine {
public:
    int32_t BinCount(int row) const { return m_nBinCount[row - 1]; }
    const BinBounds& CachedBounds(int row) const { return m_binBounds[row - 1]; }
    // The frame size K-means reads, without a result buffer of that size.
    void SetSize(int32_t width, int32_t height) {
        m_nWidth = width;
        m_nHeight = height;
    }
};

// The result as a vector, for comparisons.
inline std::vector<uint8_t> ResultOf(const CVexelEngine& engine) {
    const uint8_t* r = engine.GetResult();
    return std::vector<uint8_t>(r, r + size_t(engine.Width()) * size_t(engine.Height()));
}

}  // namespace imbrica::test
