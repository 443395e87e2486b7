// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/Progress.h"
#include "frame/Status.h"
#include "table/TableFormat.h"
#include "vexel/ValueRange.h"

namespace imbrica {

// The progress window's status text while a table is prepared.
inline constexpr const char* kPreparingAttributesText = "Preparing attributes..";

// The status text while the table is written: the summary, a line break and the file name.
// "&&" is the status label's escaped ampersand; the label shows one.
std::string DecisionTableStatus(int64_t pixelCount, int attributeCount,
                                const std::string& fileName);

// The bar's stepping while the lines are written: after each line the accumulator gains
// 100 / N; once it holds 2.0 or more the bar steps once and the accumulator loses 1.0. In
// double precision this gives N steps for N up to 50 and 98 or 99 for large N (N = 100: 99,
// N = 101: 98).
class CTableProgressSteps {
public:
    explicit CTableProgressSteps(int64_t pixelCount)
        : m_dIncrement(pixelCount > 0 ? 100.0 / double(pixelCount) : 0.0) {}

    // One line written; true when the bar steps.
    bool AddLine() {
        m_dAccumulated += m_dIncrement;
        if (m_dAccumulated >= 2.0) {
            m_dAccumulated -= 1.0;
            return true;
        }
        return false;
    }

private:
    double m_dAccumulated = 0.0;
    double m_dIncrement;
};

// How the lines are formatted: pixels per chunk, and the threads that format chunks while the
// calling thread writes the ones before (0: chosen from the machine; negative: none, the
// calling thread formats each chunk before it writes it).
struct TableWriteOptions {
    int64_t chunkPixels = 65536;
    int formatThreads = 0;
    TableFormat format = TableFormat::Text;
};

// The decision table of the picked rows over N pixels, in the text format:
//
//   K+1 N                    header: columns of a data line (K values and the decision), lines
//   v1 v2 ... vK d           one line per pixel in frame order, v in decimal, d = 1 when
//                            nLow <= v < nHigh for every picked row, else 0
//
// every line ending in CR LF; or the same values and decisions as CSV or ARFF (TableFormat.h).
// The ranges are used as given.
class CDecisionTableWriter {
public:
    // The selection's pixel arrays must hold pixelCount bytes each and outlive the writer.
    CDecisionTableWriter(const AttributeSelection& selection, int64_t pixelCount,
                         TableFormat format = TableFormat::Text);

    int AttributeCount() const { return m_nAttributes; }
    int64_t PixelCount() const { return m_nPixels; }
    TableFormat Format() const { return m_format; }

    // What comes before the data lines: "K+1 N" and CR LF; the CSV column names; the ARFF
    // relation, attributes and "@DATA".
    std::string HeaderLine() const;

    // Bytes that FormatLines may need for count lines: the longest line for each, plus room
    // for the fixed-width stores past the end.
    size_t FormatBufferBytes(int64_t count) const;

    // Formats data lines first .. first + count - 1 into out (FormatBufferBytes(count) bytes);
    // returns the bytes of text.
    size_t FormatLines(int64_t first, int64_t count, char* out) const;

    // The values of lines first .. first + count - 1 as bytes, K + 1 a line: the K values,
    // then the decision 0 or 1.
    void FillValues(int64_t first, int64_t count, uint8_t* out) const;

    // Writes the whole file through a temporary file that replaces fileName only when it is
    // complete. The bar steps by CTableProgressSteps from the calling thread, in line order.
    // CannotOpenFile when the name cannot be created; CannotWriteFile when a write fails
    // afterwards, any existing file being kept.
    Status Write(const std::string& fileName, IProgress& progress,
                 const TableWriteOptions& options = {}) const;

private:
    int m_nAttributes = 0;
    int64_t m_nPixels = 0;
    TableFormat m_format = TableFormat::Text;
    // The slot index (row - 1) of each picked row, which names its column.
    int m_nSlot[kAttributeRowCount] = {};
    // The picked rows in order 1 to 9: their pixels, and 1 for each value inside the range.
    const uint8_t* m_pRows[kAttributeRowCount] = {};
    uint8_t m_inside[kAttributeRowCount][256] = {};
};

// The decision table of the picked rows over pixelCount pixels, as "Save Table" writes it: the
// bar's range 0 to 100, the status "Preparing attributes..", then the summary with the file
// name, then the lines with their steps.
Status WriteDecisionTableFile(const std::string& fileName, const AttributeSelection& selection,
                              int64_t pixelCount, IProgress& progress,
                              const TableWriteOptions& options = {});

}  // namespace imbrica
