// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "frame/Parameter.h"

namespace imbrica {

// The picture of a clip that a load takes: its index, counted from 0 in presentation order.
// The module's frames() takes its start and stop in the same range.
inline constexpr Parameter kFrameIndex{
    .name = "frame",
    .option = "--frame",
    .limit = {0, INT32_MAX},
    .defaultValue = 0,
    .unit = "",
    .help = "picture N of a clip, 0-based in presentation order (a still has only 0)"};

// The step between the pictures a walk over a clip takes.
inline constexpr Parameter kFrameStep{.name = "step",
                                      .option = "",
                                      .limit = {1, INT32_MAX},
                                      .defaultValue = 1,
                                      .unit = "",
                                      .help = "every Nth picture"};

}  // namespace imbrica
