// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "frame/Progress.h"
#include "frame/Status.h"
#include "vexel/MeasureSweep.h"
#include "vexel/RoughMeasures.h"
#include "vexel/SparePlanes.h"
#include "vexel/ValueRange.h"
#include "vexel/VexelRequest.h"
#include "vexel/ViewRequest.h"

namespace imbrica {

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

// The one object behind every image computation: block mosaics, threshold approximations and
// their shift union, the new vexel with its bins and entropy image, and the decision table.
// Each computation takes a plain request and returns a status; the engine borrows its source
// pixels and owns every buffer it computes into (the result and the shift union). It never
// talks to the user: the front ends turn the statuses into messages.
class CVexelEngine {
public:
    CVexelEngine();
    virtual ~CVexelEngine();
    CVexelEngine(const CVexelEngine&) = delete;
    CVexelEngine& operator=(const CVexelEngine&) = delete;

    // The front ends' one entry: the view prepared on width x height pixels of the source (three
    // bytes a pixel for the RGB mosaic, one for the others; the new vexel reads the planes of
    // its selection instead) and computed, as the Build calls and BeginNewVexel below do it,
    // with its status and the picture that shows it.
    ViewImage BuildView(const uint8_t* pixels, int32_t width, int32_t height,
                        const ViewRequest& request);
    // The view recomputed in place on the prepared source, as the Compute calls below do it.
    ViewImage RecomputeView(const ViewRequest& request);
    // Hands the buffer the image shows (the result or the shift union) over to the caller, as
    // TakeResult and TakeShiftUnion do; null when the engine holds no such buffer.
    std::unique_ptr<uint8_t[]> TakeViewImage(const ViewImage& image);

    // Preparations: each takes the size and the source (borrowed: it must outlive the
    // computations on it), starts the result buffer as a copy of the source and computes into
    // it. The result starts as the source, so the strips no block covers show the picture
    // itself. The buffer of the last preparation (or one given back) is written again when it
    // has the size, else a fresh one is allocated: LowMemory, with no result, when it cannot be
    // had. The RGB mosaic works on three interleaved bytes a pixel, the others on one.
    Status BuildRgbMosaic(const uint8_t* pixels, int32_t width, int32_t height,
                          const MosaicRequest& request);
    Status BuildMosaic(const uint8_t* pixels, int32_t width, int32_t height,
                       const MosaicRequest& request);
    Status BuildApproximation(const uint8_t* pixels, int32_t width, int32_t height,
                              const ApproximationRequest& request);

    // Recomputations in place on the prepared source and result; each does nothing (Ok) on a
    // result of the other kind or without one. The median's scratch memory is the one
    // failure: LowMemory, with no block written.
    Status ComputeRgbMosaic(const MosaicRequest& request);
    Status ComputeMosaic(const MosaicRequest& request);
    // The approximation into the result; with allShifts, the union of every shift into the
    // shift union (width x height, every byte written), the result then holding the
    // approximation of the last shift. The union or its working memory missing: FatalLowMemory.
    Status ComputeApproximation(const ApproximationRequest& request);

    // The new vexel: entering it for a frame size (an 8-bit result, the bin cache emptied),
    // and recomputing it. The request's planes hold width x height bytes each.
    // Without K-means working memory: FatalLowMemory; a bin set or the entropy image missing:
    // LowMemory, the result keeping its previous content (for the entropy image, the new vexel
    // image); no mode: NoSnapMode, likewise. Empty K-means bins are counted in the status.
    Status BeginNewVexel(int32_t width, int32_t height, const NewVexelRequest& request);
    // BeginNewVexel without the first computation.
    Status PrepareNewVexel(int32_t width, int32_t height);
    Status ComputeNewVexel(const NewVexelRequest& request);

    // The picked rows' ranges as the new vexel classifies them (before any entropy): snapped to
    // the request's fixed or K-means bins (found over pixelCount bytes a plane, or taken from
    // the bin cache) by its mode. Every pixel is black in the new vexel image exactly where
    // each picked value lies in its snapped range, so these are the decisions of a table that
    // exports that image. Failures and empty bins as for ComputeNewVexel.
    Status SnapRanges(const NewVexelRequest& request, size_t pixelCount,
                      AttributeSelection& selection);

    // The bin cache: one bin value per row (1 to 9).
    bool LookupBins(int32_t bins, int row, BinSet& binSet) const;
    void StoreBins(int32_t bins, int row, const BinSet& binSet);
    // K-means with `bins` bins over pixelCount bytes into binSet (bins entries each). Empty
    // bins are counted in the status; FatalLowMemory without working memory.
    static Status ComputeKMeansBins(int32_t bins, const uint8_t* pixels, size_t pixelCount,
                                    BinSet& binSet);
    // Replaces the (two-valued) result by its 3 x 3 entropy image; LowMemory leaves it.
    Status ApplyEntropy();
    // The black and white pixels of the last new vexel image the engine classified, counted
    // before any entropy image replaced it; zero before the first.
    const NewVexelMeasures& GetNewVexelMeasures() const { return m_newVexelMeasures; }

    const uint8_t* GetResult() const { return m_pResult.get(); }
    // The last shift union, or null; it belongs to the current preparation.
    const uint8_t* GetShiftUnion() const { return m_pShiftUnion.get(); }
    int32_t Width() const { return m_nWidth; }
    int32_t Height() const { return m_nHeight; }
    // The source the last preparation borrowed.
    const uint8_t* GetSource() const { return m_pSource; }
    // The measures of every threshold that the last ComputeApproximation made with its union
    // when the request asked for them (SweepMeasures's rows for its plane, block size and all
    // shifts); null when it made none, and after a preparation.
    const MeasureSweep* GetSweep() const { return m_bSweepMade ? &m_sweep : nullptr; }
    // Hands the buffers over to the caller (who frees them with delete[]); the engine is left
    // without them.
    std::unique_ptr<uint8_t[]> TakeResult();
    std::unique_ptr<uint8_t[]> TakeShiftUnion() { return std::move(m_pShiftUnion); }
    // A buffer of `bytes` bytes the caller has done with (one of the above, or any block of
    // new[]), for the engine to write again in place of a fresh one of that size: its old
    // bytes never show, every byte of a buffer is written before it is read.
    void GiveBackBuffer(std::unique_ptr<uint8_t[]> buffer, size_t bytes) {
        m_spares.Put(std::move(buffer), bytes);
    }
    // A buffer of `bytes` bytes the engine keeps to write again (given back, or one an entropy
    // image replaced), handed over to the caller; null when it keeps none of that size.
    std::unique_ptr<uint8_t[]> TakeSpareBuffer(size_t bytes) { return m_spares.Take(bytes); }

protected:
    // The preparation shared by the mosaics and the new vexel: size, source, and a result
    // buffer of width x height x bytesPerPixel bytes, its bytes undefined (the shift union goes
    // until the next union is made). False when the buffer cannot be had.
    bool Prepare(const uint8_t* source, int32_t width, int32_t height, int bytesPerPixel);
    // The result buffer holds width x height pixels of that many bytes: a computation for the
    // other kind of buffer does nothing rather than write past its end.
    bool HasResultOf(int bytesPerPixel) const {
        return m_pResult && m_nResultBytesPerPixel == bytesPerPixel;
    }
    Status ComputeMosaicOf(int channels, const MosaicRequest& request);
    Status BuildMosaicOf(const uint8_t* pixels, int32_t width, int32_t height, int channels,
                         const MosaicRequest& request);
    // A buffer of `bytes` bytes: a spare of that size, else a fresh one, else null.
    std::unique_ptr<uint8_t[]> BufferOf(size_t bytes);
    // Starts the result of a Build: the source's pixels where the request's grid puts no
    // block, which the computation then fills. The whole source when the grid is not valid.
    void CopyOutsideBlocks(const BlockParams& block, int channels);
    // Starts the result of a Build as the whole source.
    void CopySource(int channels);
    // The status with the picture that shows the request's view now.
    ViewImage ImageOf(const ViewRequest& request, const Status& status) const;

    int32_t m_nBinCount[kAttributeRowCount];
    BinBounds m_binBounds[kAttributeRowCount];
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    const uint8_t* m_pSource = nullptr;
    std::unique_ptr<uint8_t[]> m_pResult;
    int m_nResultBytesPerPixel = 0;  // 3 after the RGB preparation, 1 after the 8-bit ones
    std::unique_ptr<uint8_t[]> m_pShiftUnion;
    MeasureSweep m_sweep{};
    bool m_bSweepMade = false;
    // Buffers done with (an earlier result or union, the image an entropy image replaced) that
    // the next buffer of their size reuses.
    CSparePlanes m_spares;
    NewVexelMeasures m_newVexelMeasures;
};

}  // namespace imbrica
