// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace imbrica {

// A batch's progress lines, with their line end, as imbrica-cli batch writes them (one line
// per finished picture) and the module's runner too: "[3/10] PICTURE", or "[3/10] PICTURE
// failed: MESSAGE", for the finished-th of total pictures.
std::string BatchFinishedLine(int finished, int total, const std::string& picture, bool done,
                              const std::string& message);

// What imbrica-cli writes before each warning on standard error; the batch finds its commands'
// warnings by it.
inline constexpr const char* kWarningPrefix = "imbrica-cli: warning: ";

// A warning of a picture that was done, written after its progress line: "imbrica-cli:
// warning: PICTURE: WARNING".
std::string BatchWarningLine(const std::string& picture, const std::string& warning);

// The last line: "N done, M skipped, K failed".
std::string BatchEndLine(int done, int skipped, int failed);

}  // namespace imbrica
