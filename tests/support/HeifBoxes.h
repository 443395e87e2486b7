// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace imbrica::test {

// Edits of a HEIF file as libheif's heif-enc writes it (ftyp, meta, then mdat), for pictures
// its encoder cannot make. Each returns the edited file, or an empty string when the file is
// not laid out that way.

// Every 'ispe' property made to state width x height: the size the header declares, whatever
// the coded data holds.
std::string WithDeclaredSize(const std::string& heif, uint32_t width, uint32_t height);

// A clean aperture ('clap') property added to the primary picture's properties, cropping it
// to width x height with its top-left corner at (left, top). The crop's centre is stored as
// an offset from the picture's centre, so (pictureWidth - width) and (pictureHeight - height)
// must be even for whole offsets. The meta box grows, so the item locations into mdat move.
std::string WithCleanAperture(const std::string& heif, int32_t pictureWidth, int32_t pictureHeight,
                              int32_t width, int32_t height, int32_t left, int32_t top);

}  // namespace imbrica::test
