// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PixelReadout.h"

#include <cstdio>

namespace imbrica {

// Formats the readout in a fixed buffer, each part appended at the running length n, and returns
// it as a string. The frame and any attribute planes are read at one pixel index, the display
// through its own stride.
std::string PixelReadoutText(const PixelReadoutSource& s) {
    char text[160];
    // With width 100, x 12 and y 34 give pixel 3412, whose blue byte is at 10236.
    const size_t pixel = size_t(s.y) * size_t(s.width) + size_t(s.x);
    const uint8_t* bgr = s.frame + 3 * pixel;
    int n = std::snprintf(text, sizeof text, "x %d  y %d   R %d G %d B %d", s.x, s.y, bgr[2],
                          bgr[1], bgr[0]);
    // The first plane speaks for all nine.
    if (s.attributes[0]) {
        static const char* const kModels[] = {"HSI", "HSL", "HSV"};
        for (int model = 0; model < 3; ++model) {
            // For HSL (model 1), k = 2 reads plane 5.
            const auto value = [&](int k) { return int(s.attributes[size_t(3 * model + k)][pixel]); };
            n += std::snprintf(text + n, sizeof text - size_t(n), "   %s %d %d %d", kModels[model],
                               value(0), value(1), value(2));
        }
    }
    const uint8_t* shown = s.display + s.y * s.displayStride + 3 * s.x;
    if (s.shown == ShownKind::Grey) {
        std::snprintf(text + n, sizeof text - size_t(n), "   shown %d", shown[0]);
    } else if (s.shown == ShownKind::Colour) {
        std::snprintf(text + n, sizeof text - size_t(n), "   shown R %d G %d B %d", shown[2],
                      shown[1], shown[0]);
    }
    return text;
}

}  // namespace imbrica
