// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexel/SweepText.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "output/ReplacingFile.h"

namespace imbrica {

namespace {

// Column c of row t, as text: the threshold, then the measures.
std::string Cell(const MeasureSweep& sweep, size_t t, int c) {
    // Column 0 is the row index itself, so the measures sit one place lower: column 1 reads
    // measure 0.
    return c == 0 ? std::to_string(t) : MeasureText(NamedMeasures(sweep[t])[size_t(c - 1)]);
}

constexpr int kColumnCount = int(std::size(kSweepColumns));

}  // namespace

std::string SweepCsv(const MeasureSweep& sweep) {
    std::string text;
    for (int c = 0; c < kColumnCount; ++c) {
        text.append(c == 0 ? "" : ",").append(kSweepColumns[c]);
    }
    text += '\n';
    for (size_t t = 0; t < sweep.size(); ++t) {
        for (int c = 0; c < kColumnCount; ++c) {
            text.append(c == 0 ? "" : ",").append(Cell(sweep, t, c));
        }
        text += '\n';
    }
    return text;
}

std::string SweepJson(const MeasureSweep& sweep) {
    std::string text = "{";
    // Columns are the outer loop here, unlike in the CSV, because each name owns one array over
    // all thresholds.
    for (int c = 0; c < kColumnCount; ++c) {
        text.append(c == 0 ? "\"" : ", \"").append(kSweepColumns[c]).append("\": [");
        for (size_t t = 0; t < sweep.size(); ++t) {
            text.append(t == 0 ? "" : ", ").append(Cell(sweep, t, c));
        }
        text += "]";
    }
    return text + "}\n";
}

std::string WriteTextFile(const std::string& fileName, const std::string& text) {
    CReplacingFile file;
    // The chain stops at the first failure, so Commit runs only after the whole text has been
    // written.
    if (file.Open(fileName) && file.Write(text.data(), text.size()) && file.Commit()) {
        return {};
    }
    // The error is read before Abandon, so that giving up the file cannot affect the reason
    // reported.
    const int error = file.Error();
    file.Abandon();
    // An empty string means success to the caller, so a failure without an error number is
    // reported as EIO.
    return std::strerror(error != 0 ? error : EIO);
}

}  // namespace imbrica
