// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexel/SweepText.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "output/ReplacingFile.h"

namespace imbrica {

namespace {

// Column c of row t, as text.
std::string Cell(const MeasureSweep& sweep, size_t t, int c) {
    const ApproximationMeasures& m = sweep[t];
    char text[32];
    switch (c) {
        case 0:
            return std::to_string(t);
        case 1:
            return std::to_string(m.pixels);
        case 2:
            return std::to_string(m.dark);
        case 3:
            return std::to_string(m.lower);
        case 4:
            return std::to_string(m.upper);
        case 5:
            return std::to_string(m.Boundary());
        case 6:
            std::snprintf(text, sizeof text, "%.6f", m.Accuracy());
            return text;
        default:
            std::snprintf(text, sizeof text, "%.6f", m.Roughness());
            return text;
    }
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
    if (file.Open(fileName) && file.Write(text.data(), text.size()) && file.Commit()) {
        return {};
    }
    const int error = file.Error();
    file.Abandon();
    return std::strerror(error != 0 ? error : EIO);
}

}  // namespace imbrica
