// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace imbrica {

// The page that states how every number is computed, where this program finds it: installed
// beside the program as share/doc/imbrica/rules.md (a system package or a pip install), else
// the source tree's docs/ for a program run from its build tree, else the system's folder.
std::string RulesPagePath();

}  // namespace imbrica
