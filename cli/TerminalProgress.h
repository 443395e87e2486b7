// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <memory>

#include "frame/Progress.h"

namespace imbrica::cli {

// A progress display for a terminal: status lines as the window's label shows them, and the
// bar's percentage, as the window computes it, rewritten in place.
std::unique_ptr<IProgress> MakeTerminalProgress(std::FILE* stream);

// Progress for a person watching the stream: the terminal display when it is a terminal,
// else none.
std::unique_ptr<IProgress> MakeProgressFor(std::FILE* stream);

}  // namespace imbrica::cli
