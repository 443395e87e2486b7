// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/MediaExtensions.h"

#include <algorithm>

#include "frame/FileExtension.h"

namespace imbrica {

namespace {

using enum MediaKind;

// Each extension maps to a container or picture format the input accepts (FfmpegInput's list,
// and for heic, heif and avif the HEIF files libheif reads):
// mov reads qt, mov, mp4 and m4v; mpeg reads mpg and mpeg; mpegvideo m1v; mpegts ts; matroska
// mkv and webm. The MIME types are those of the shared MIME database (m1v's pattern is added
// by the package's own MIME file; pam has no type there; image/heic is its alias of image/heif,
// named as the files' own type too).
constexpr MediaExtension kMediaExtensions[] = {
    {"jpg", Still, "image/jpeg"},
    {"jpeg", Still, "image/jpeg"},
    {"jpe", Still, "image/jpeg"},
    {"bmp", Still, "image/bmp"},
    {"png", Still, "image/png"},
    {"tif", Still, "image/tiff"},
    {"tiff", Still, "image/tiff"},
    {"webp", Still, "image/webp"},
    {"heic", Still, "image/heic"},
    {"heif", Still, "image/heif"},
    {"avif", Still, "image/avif"},
    {"gif", Still, "image/gif"},
    {"ppm", Still, "image/x-portable-pixmap"},
    {"pgm", Still, "image/x-portable-graymap"},
    {"pbm", Still, "image/x-portable-bitmap"},
    {"pnm", Still, "image/x-portable-anymap"},
    {"pam", Still, ""},
    {"avi", Clip, "video/x-msvideo"},
    {"qt", Clip, "video/quicktime"},
    {"mov", Clip, "video/quicktime"},
    {"mp4", Clip, "video/mp4"},
    {"m4v", Clip, "video/mp4"},
    {"mpg", Clip, "video/mpeg"},
    {"mpeg", Clip, "video/mpeg"},
    {"m1v", Clip, "video/mpeg"},
    {"ts", Clip, "video/mp2t"},
    {"mkv", Clip, "video/x-matroska"},
    {"webm", Clip, "video/webm"},
};

}  // namespace

std::span<const MediaExtension> SupportedMediaExtensions() {
    return kMediaExtensions;
}

bool IsSupportedMediaName(const std::string& fileName) {
    const size_t slash = fileName.find_last_of('/');
    const size_t dot = fileName.find_last_of('.');
    // No dot in the last part, or only the leading dot of a hidden name.
    if (dot == std::string::npos || dot == (slash == std::string::npos ? 0 : slash + 1) ||
        (slash != std::string::npos && dot < slash)) {
        return false;
    }
    const std::string extension = LowerCaseExtension(fileName);
    return std::any_of(std::begin(kMediaExtensions), std::end(kMediaExtensions),
                       [&](const MediaExtension& m) { return extension == m.extension; });
}

}  // namespace imbrica
