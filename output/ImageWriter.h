// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace imbrica {

// A picture in the frame's layout: top row first, no padding, either one grey byte a pixel or
// three bytes blue, green, red.
struct Picture {
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    bool grey = false;
};

enum class ImageFormat { Unknown, Ppm, Pgm, Png };

// Where a picture goes: the name to open, the name the user gave ("-" for standard output),
// the format.
struct ImageTarget {
    std::string path;
    std::string name;
    ImageFormat format = ImageFormat::Unknown;
};

// By the file name's extension, case-insensitively.
ImageFormat FormatForFileName(const std::string& fileName);
// By a format's name: "ppm", "pgm" or "png" (lower case); and back ("" for Unknown).
ImageFormat FormatNamed(const std::string& name);
const char* FormatName(ImageFormat format);

// Writes the picture as binary netpbm or PNG, through a complete replacement of any file at
// the name (see CReplacingFile), so a failed write leaves an existing file as it was. A grey
// picture written as PPM becomes grey RGB; a colour picture cannot be written as PGM. Returns
// an empty string, or why it failed, with the system's reason.
// Messages name the file as the user gave it.
std::string WriteImage(const ImageTarget& target, const Picture& picture);

}  // namespace imbrica
