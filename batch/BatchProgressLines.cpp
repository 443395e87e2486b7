// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchProgressLines.h"

namespace imbrica {

// Builds the lines a batch prints as text, without writing them anywhere; each ends in its own
// line feed. A finished line carries the message only when done is false, so a caller may pass
// anything there for a picture that succeeded.
std::string BatchFinishedLine(int finished, int total, const std::string& picture, bool done,
                              const std::string& message) {
    return "[" + std::to_string(finished) + "/" + std::to_string(total) + "] " + picture +
           (done ? std::string() : " failed: " + message) + "\n";
}

std::string BatchWarningLine(const std::string& picture, const std::string& warning) {
    return kWarningPrefix + picture + ": " + warning + "\n";
}

std::string BatchEndLine(int done, int skipped, int failed) {
    return std::to_string(done) + " done, " + std::to_string(skipped) + " skipped, " +
           std::to_string(failed) + " failed\n";
}

}  // namespace imbrica
