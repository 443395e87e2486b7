// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FileExtension.h"

#include <algorithm>

namespace imbrica {

std::string LowerCaseExtension(const std::string& fileName) {
    const size_t dot = fileName.find_last_of('.');
    const size_t slash = fileName.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    std::string extension = fileName.substr(dot + 1);
    // ASCII only: a name's bytes beyond it are left as they are, whatever the locale.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
    });
    return extension;
}

}  // namespace imbrica
