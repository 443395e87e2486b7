// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>

#include "frame/UsableCores.h"

namespace imbrica {

// The cores one computation may keep busy: those the process may use (UsableCores), unless
// IMBRICA_THREADS names a smaller budget (a batch that runs several pictures at once gives each
// its share).
inline int CoreBudget() {
    const int cores = UsableCores();
    if (const char* budget = std::getenv("IMBRICA_THREADS")) {
        const long value = std::strtol(budget, nullptr, 10);
        if (value >= 1 && value < cores) {
            return int(value);
        }
    }
    return cores;
}

}  // namespace imbrica
