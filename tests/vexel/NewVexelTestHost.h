// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The "New vexel" group as plain fields (bin value, mode, "K-means bins", "Entropy", nine rows
// with their attribute images, centres and widths), and an engine that makes its requests from
// them and turns its statuses into messages as the front ends do.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "frame/StatusMessages.h"
#include "support/FakeUserServices.h"
#include "vexel/VexelEngine.h"

namespace imbrica::test {

class NewVexelTestHost {
public:
    struct Row {
        const uint8_t* pixels = nullptr;  // null: the row is not picked
        int32_t centre = 0;
        int32_t width = 0;
    };

    NewVexelRequest Request() const {
        NewVexelRequest request;
        for (int k = 0; k < kAttributeRowCount; ++k) {
            if (rows[size_t(k)].pixels != nullptr) {
                request.selection.pixels[size_t(k)] = rows[size_t(k)].pixels;
                request.selection.ranges[size_t(k)] =
                    RangeOfRow(rows[size_t(k)].centre, rows[size_t(k)].width);
            }
        }
        request.bins = bins;
        request.mode = mode;
        request.kmeans = kmeans;
        request.entropy = entropy;
        return request;
    }

    void Pick(int row, const uint8_t* pixels, int32_t centre, int32_t width) {
        rows[size_t(row - 1)] = {pixels, centre, width};
    }

    int32_t bins = 1;
    NewVexelMode mode = NewVexelMode::Decision;
    bool kmeans = false;
    bool entropy = false;
    std::array<Row, kAttributeRowCount> rows{};
    FakeUserServices services;
};

// The engine with its bin cache open to the tests, computing from a host's fields.
class NewVexelTestEngine : public CVexelEngine {
public:
    void Attach(NewVexelTestHost* host) { m_pHost = host; }

    void BeginNewVexel(int32_t width, int32_t height) {
        Report(CVexelEngine::BeginNewVexel(width, height, m_pHost->Request()));
    }
    void ComputeNewVexel() { Report(CVexelEngine::ComputeNewVexel(m_pHost->Request())); }
    void ApplyEntropy() { Report(CVexelEngine::ApplyEntropy()); }
    // K-means over the engine's width x height pixels.
    void ComputeKMeansBins(int32_t bins, const uint8_t* pixels, BinSet& binSet) {
        Report(CVexelEngine::ComputeKMeansBins(bins, pixels,
                                               size_t(m_nWidth) * size_t(m_nHeight), binSet));
    }
    // The status as the user sees it; FatalLowMemory throws ProgramEnded.
    void Report(const Status& status) { ReportStatus(m_pHost->services, status); }

    int32_t BinCount(int row) const { return m_nBinCount[row - 1]; }
    const BinBounds& CachedBounds(int row) const { return m_binBounds[row - 1]; }
    // The frame size K-means reads, without a result buffer of that size.
    void SetSize(int32_t width, int32_t height) {
        m_nWidth = width;
        m_nHeight = height;
    }

private:
    NewVexelTestHost* m_pHost = nullptr;
};

// The result as a vector, for comparisons.
inline std::vector<uint8_t> ResultOf(const CVexelEngine& engine) {
    const uint8_t* r = engine.GetResult();
    return std::vector<uint8_t>(r, r + size_t(engine.Width()) * size_t(engine.Height()));
}

}  // namespace imbrica::test
