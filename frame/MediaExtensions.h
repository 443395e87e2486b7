// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>

namespace imbrica {

// Whether files of an extension hold one picture or a clip of frames.
enum class MediaKind { Still, Clip };

// One file name extension of the media the loader decodes.
struct MediaExtension {
    const char* extension;  // lower case, without the dot
    MediaKind kind;
    const char* mimeType;  // the freedesktop type of such files; empty when the database has none
};

// Every extension of the stills and clips the loader decodes, stills first, in the order the
// open chooser lists them. The chooser's "All supported files", the batch's folder walk, the
// Python module and the desktop entry's MIME types all take their extensions from here.
std::span<const MediaExtension> SupportedMediaExtensions();

// Whether a file name ends in one of those extensions (any letter case). A last part that is
// all extension (".jpg") names a hidden file, not a picture.
bool IsSupportedMediaName(const std::string& fileName);

}  // namespace imbrica
