// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

namespace imbrica {

// "How Imbrica Computes": the page that states the rules behind every number (the block grid,
// the ranges, the rounding, the border, all shifts). Installed beside the program as
// share/doc/imbrica/rules.md; a program run from its build tree finds the source's docs/.
QString RulesPagePath();
QUrl RulesPageUrl();

}  // namespace imbrica
