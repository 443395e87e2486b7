#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "vexel/RoughMeasures.h"
#include "vexel/ValueRange.h"
#include "vexel/VexelHost.h"

namespace imbrica {

inline constexpr int32_t kMaxBins = 32;

// The cached K-means bins of one attribute row: lowest and highest value of each bin.
struct BinBounds {
    int32_t nLow[kMaxBins];
    int32_t nHigh[kMaxBins];
};

// The bins of one row for one new vexel computation: B entries each, or both null.
struct BinSet {
    std::unique_ptr<int32_t[]> pLow;
    std::unique_ptr<int32_t[]> pHigh;
};

// Block aggregates of the mosaic.
enum Aggregate : int32_t { kAverage = 0, kMin = 1, kMax = 2, kMedian = 3 };

// The one object behind every image computation: block mosaics, threshold approximations and
// their shift union, the new vexel with its bins and entropy image, and the decision table. It
// borrows its source pixels, owns its result buffer, and reads the block size, shifts,
// threshold, bin value and check states from its host at the moment it runs.
class CVexelEngine {
public:
    CVexelEngine();
    virtual ~CVexelEngine();
    CVexelEngine(const CVexelEngine&) = delete;
    CVexelEngine& operator=(const CVexelEngine&) = delete;

    // Stores the host and sets the vexel controls to their start state.
    void Attach(IVexelHost* dlg);

    // Block mosaic of the RGB frame (24-bit result) or of one attribute image (8-bit result).
    void BuildRgbMosaic(const uint8_t* pixels, int32_t width, int32_t height);
    void BuildMosaic(const uint8_t* pixels, int32_t width, int32_t height);
    void ComputeRgbMosaic();
    void ComputeMosaic();
    void SetAggregate(int32_t aggregate);
    // Recomputes and shows what the host's radio buttons select.
    void Recompute();

    // Threshold approximations of the 8-bit source on the block grid, into the result.
    void ComputeUpper();
    void ComputeLower();
    void ComputeBorder();
    // Recomputes and shows the selected approximation (or the shift union while "All shifts"
    // is checked).
    void RecomputeApproximation();
    // The selected approximation united over every shift the block size allows, into
    // shiftUnion (width x height bytes, zero-filled by the caller): 255 where some shift leaves
    // the pixel white inside a block. The result buffer is left holding the approximation of
    // the last shift. Does nothing when no approximation is selected.
    void ComputeShiftUnion(uint8_t* shiftUnion);

    // The new vexel: entering it for a frame size, and recomputing it from the host's controls.
    void BeginNewVexel(int32_t width, int32_t height);
    void ComputeNewVexel();
    // The bin cache: one bin value per row (1 to 9).
    bool LookupBins(int32_t bins, int row, BinSet& binSet);
    void StoreBins(int32_t bins, int row, const BinSet& binSet);
    // K-means with `bins` bins over the width x height bytes of an attribute image.
    void ComputeKMeansBins(int32_t bins, const uint8_t* pixels, BinSet& binSet);
    // Replaces the (two-valued) result by its 3 x 3 entropy image.
    void ApplyEntropy();
    // The black and white pixels of the last new vexel image the engine classified, counted
    // before any entropy image replaced it; zero before the first.
    const NewVexelMeasures& GetNewVexelMeasures() const { return m_newVexelMeasures; }

    // Writes the decision table of the picked rows with progress.
    // True when the whole table was written.
    bool WriteDecisionTable(std::string fileName);

    // Enables or disables the vexel controls of the host.
    void EnableVexelControls(bool enable);

    const uint8_t* GetResult() const { return m_pResult.get(); }
    int32_t Width() const { return m_nWidth; }
    int32_t Height() const { return m_nHeight; }
    int32_t GetAggregate() const { return m_nAggregate; }
    bool HasSource() const { return m_pSource != nullptr; }

protected:
    // The preparation shared by the mosaics and the new vexel: size, source, and a fresh result
    // buffer of width x height x bytesPerPixel bytes. False, with "Low memory!" shown and no
    // result, when the buffer cannot be had.
    bool Prepare(const uint8_t* source, int32_t width, int32_t height, int bytesPerPixel);
    // Computes the approximation the host's "Upper", "Lower" or "Border" selects (checked in
    // that order); false when none is checked.
    bool ComputeSelectedApproximation();
    // The result buffer holds width x height pixels of that many bytes: a computation for the
    // other kind of buffer does nothing rather than write past its end.
    bool HasResultOf(int bytesPerPixel) const {
        return m_pResult && m_nResultBytesPerPixel == bytesPerPixel;
    }

    int32_t m_nBinCount[kAttributeRowCount];
    BinBounds m_binBounds[kAttributeRowCount];
    bool m_bOwnsSource = false;  // the source is always borrowed
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nAggregate = kAverage;
    const uint8_t* m_pSource = nullptr;
    std::unique_ptr<uint8_t[]> m_pResult;
    int m_nResultBytesPerPixel = 0;  // 3 after the RGB preparation, 1 after the 8-bit ones
    IVexelHost* m_pDlg = nullptr;
    NewVexelMeasures m_newVexelMeasures;
};

}  // namespace imbrica
