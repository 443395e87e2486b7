// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "batch/BatchRequest.h"

namespace imbrica::cli {

// imbrica-cli batch --do table|render|stats --out-dir DIR [--jobs N] [--force]
//     [--from-list FILE] [--frames A:B[:STEP]] [--ext E | --format F] [--progress=lines]
//     [the options of that command] INPUT...
struct BatchOptions {
    BatchRequest request;
    bool progressLines = false;
    bool help = false;
};

// Parses the arguments after "batch". Throws UsageError for anything that makes no sense,
// before any work: an option neither the batch's nor the command's, a value out of range, no
// input.
BatchOptions ParseBatchOptions(const std::vector<std::string>& args);

// The batch's help text.
std::string BatchHelp();

}  // namespace imbrica::cli
