// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace imbrica::test {

// Width 6, height 5: the worked example of the block grid. Blocks of 2 x 2 from shift 0 leave
// row 4 and columns 4 and 5 outside. Written as a grey picture, its HSI intensity (slot 3) is
// the level itself, so the command line's figures for it match the core's.
inline const std::vector<uint8_t> kSmallGrid = {
    10, 200, 30,  40,  50,  60,   //
    31, 40,  90,  100, 110, 120,  //
    1,  2,   130, 140, 150, 160,  //
    2,  2,   170, 180, 190, 200,  //
    7,  8,   9,   11,  12,  13,   //
};

}  // namespace imbrica::test
