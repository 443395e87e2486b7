// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace imbrica {

// "How Imbrica Computes", the page that states the rules behind every number (the block grid,
// the ranges, the rounding, the border, all shifts), where this program finds it: installed
// beside the program as share/doc/imbrica/rules.md (a system package or a pip install), else
// the source tree's docs/ for a program run from its build tree, else the system's folder.
std::string RulesPagePath();

}  // namespace imbrica
