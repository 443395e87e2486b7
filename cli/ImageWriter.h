#pragma once

#include <cstdint>
#include <string>

namespace imbrica::cli {

// A picture in the frame's layout: top row first, no padding, either one grey byte a pixel or
// three bytes blue, green, red.
struct Picture {
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    bool grey = false;
};

enum class ImageFormat { Unknown, Ppm, Pgm, Png };

// By the file name's extension, case-insensitively.
ImageFormat FormatForFileName(const std::string& fileName);

// Writes the picture as binary netpbm or PNG. A grey picture written as .ppm becomes grey RGB;
// a colour picture cannot be written as .pgm. Returns an empty string, or why it failed.
std::string WriteImage(const std::string& fileName, const Picture& picture);

}  // namespace imbrica::cli
