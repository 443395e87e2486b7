// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <vector>

namespace imbrica {

// The main window's radio buttons in the groups the arrow keys move within, each in reading
// order: the views, the aggregates, the approximations and the new vexel's modes.
const std::vector<std::vector<int>>& RadioGroups();

// The radio button an arrow key moves to from `from`: the next (or, with `back`, the previous)
// one of its group that `usable` accepts, going round; 0 when `from` is in no group or no
// other button is usable.
int NextRadio(int from, bool back, const std::function<bool(int)>& usable);

}  // namespace imbrica
