// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace imbrica {

// What the image area shows: nothing yet, the frame itself, a grey image (an attribute image
// or an 8-bit result) or another colour image (the colour mosaic).
enum class ShownKind { Nothing, Frame, Grey, Colour };

// The buffers the readout of one frame pixel reads; it computes nothing.
struct PixelReadoutSource {
    int32_t x = 0;  // the frame pixel, inside the frame
    int32_t y = 0;
    const uint8_t* frame = nullptr;  // top-row-first blue-green-red rows without padding
    int32_t width = 0;
    // The nine attribute planes of this frame in slot order, or all null before the table.
    std::array<const uint8_t*, 9> attributes{};
    const uint8_t* display = nullptr;  // the display buffer: what is shown
    ptrdiff_t displayStride = 0;
    ShownKind shown = ShownKind::Nothing;
};

// "x 12  y 34   R 200 G 100 B 50   HSI 10 20 30   HSL 10 20 30   HSV 10 20 30   shown 255": the
// position, the frame's colour, the attributes once the table exists (hue, saturation and
// intensity, lightness or value of each model) and, unless the frame itself is shown, the value
// shown there (three for a colour image: "shown R 1 G 2 B 3").
std::string PixelReadoutText(const PixelReadoutSource& source);

}  // namespace imbrica
