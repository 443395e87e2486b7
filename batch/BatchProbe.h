// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "batch/BatchChildArgs.h"

namespace imbrica {

// How imbrica-cli names a word that starts with "-" but is none of the command's options
// ("--treshold is not an option here; ..."), so that a batch can tell which option it was.
inline constexpr const char* kNotAnOptionHere = " is not an option here";

// The command's options tried on a tiny picture before any work: a usage error shows then,
// not once for every picture.
struct BatchProbe {
    bool ran = false;           // the command was started and ended
    bool usage = false;         // it refused its options (exit status 2)
    std::string errors;         // what it wrote on standard error then
    std::string unknownOption;  // the option it named as none of its own, if it did
};

// Runs program (imbrica-cli) with the batch's command and options on the probe picture in the
// folder scratch, with the extra environment entries ("NAME=value").
BatchProbe ProbeBatchCommand(const std::string& program, const BatchCommandSpec& spec,
                             const std::string& scratch,
                             const std::vector<std::string>& environment);

}  // namespace imbrica
