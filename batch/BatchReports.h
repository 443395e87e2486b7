// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace imbrica {

// The reports' names in a batch's output folder.
inline constexpr const char* kBatchFailuresName = "failures.tsv";
inline constexpr const char* kBatchStatsName = "stats.csv";

// A command's error output as one line: the program's prefix and the usage hint dropped, tabs
// turned into spaces.
std::string OneLine(const std::string& errors);

// What failures.tsv says of a picture whose command failed: its error output as one line, and
// how the command ended when a signal ended it (signal above 0) or it said nothing.
std::string FailureMessage(const std::string& errors, int signal, int exitStatus);

// The warnings in a command's error output, each without its "imbrica-cli: warning: " prefix:
// what a picture that was done still said about itself (an empty K-means bin, the damage of a
// picture taken anyway).
std::vector<std::string> WarningsOf(const std::string& errors);

// A CSV field, quoted where it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);

// One failed picture, as the batch's failures.tsv lists it.
struct BatchFailure {
    std::string given;
    int64_t frame = 0;
    std::string message;
};
// A field of failures.tsv: backslash, tab, line feed and carriage return as \\, \t, \n and \r,
// every other byte as it is, so that a field is never split and its bytes can be recovered.
std::string TsvField(const std::string& text);

// failures.tsv: a header, then input, frame and message (each a TsvField), tab-separated, a
// line each.
std::string FailuresText(const std::vector<BatchFailure>& failures);

// One picture's measures, as the batch's stats.csv lists them.
struct BatchStats {
    std::string given;
    int64_t frame = 0;
    std::vector<std::pair<std::string, std::string>> stats;
};
// stats.csv: "input,frame," and the measure names (of the first picture that has measures),
// then a line per picture.
std::string StatsText(const std::vector<BatchStats>& pictures);

// Writes the text through a replacing file (whole or not at all); false when that fails. A
// symbolic or hard link at the path is replaced by the file, never written through.
bool WriteReplacing(const std::string& path, const std::string& text);

}  // namespace imbrica
