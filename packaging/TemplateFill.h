// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace imbrica {

// The body of a build tool "TOOL TEMPLATE OUTPUT": each line of TEMPLATE goes through fill,
// which writes what becomes of it (with its line end) to out, or says why not on stderr and
// returns false. OUTPUT is written whole or not at all. The exit code: 0, 1 for a failure, 2
// for a wrong call.
int FillTemplate(
    int argc, char** argv,
    const std::function<bool(std::string& line, int lineNumber, std::ostream& out)>& fill);

}  // namespace imbrica
