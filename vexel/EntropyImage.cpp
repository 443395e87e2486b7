#include "vexel/EntropyImage.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "colour/BlockPool.h"

namespace imbrica {

uint8_t EntropyLevel(int s) {
    if (s <= 0 || s >= 9) {
        return 255;
    }
    const double si = double(s);
    const double so = double(9 - s);
    const double e = (-si * std::log(si / 9.0) - so * std::log(so / 9.0)) / (9.0 * std::log(2.0));
    return uint8_t(255 - int(255.0 * e));
}

const std::array<uint8_t, 10>& EntropyLevels() {
    static const std::array<uint8_t, 10> levels = [] {
        std::array<uint8_t, 10> table{};
        for (int s = 0; s <= 9; ++s) {
            table[size_t(s)] = EntropyLevel(s);
        }
        return table;
    }();
    return levels;
}

void ComputeEntropyImage(const uint8_t* image, int32_t width, int32_t height, uint8_t* out) {
    const size_t w = size_t(width);
    if (width < 3 || height < 3) {
        std::memset(out, 255, w * size_t(height));
        return;
    }
    const std::array<uint8_t, 10>& levels = EntropyLevels();
    std::memset(out, 255, w);
    std::memset(out + size_t(height - 1) * w, 255, w);
    // Inner rows 1 .. height - 2, each written by one thread. column[x]: how many of the three
    // pixels above, at and below the current row in column x are 128 or more; s is the sum of
    // three neighbouring columns.
    ForEachRange(height - 2, int64_t(4 * w), [&](int64_t first, int64_t end, int) {
        std::vector<uint8_t> column(w);
        for (int64_t y = first + 1; y < end + 1; ++y) {
            const uint8_t* above = image + size_t(y - 1) * w;
            const uint8_t* row = above + w;
            const uint8_t* below = row + w;
            for (size_t x = 0; x < w; ++x) {
                column[x] = uint8_t((above[x] >> 7) + (row[x] >> 7) + (below[x] >> 7));
            }
            uint8_t* o = out + size_t(y) * w;
            o[0] = 255;
            for (size_t x = 1; x + 1 < w; ++x) {
                o[x] = levels[size_t(column[x - 1] + column[x] + column[x + 1])];
            }
            o[w - 1] = 255;
        }
    });
}

}  // namespace imbrica
