// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: fills the desktop entry and the AppStream metadata with the MIME types of the
// stills and clips the loader decodes, so that they list what the open chooser and the batch
// take. fill-media-types TEMPLATE OUTPUT: "@MIME_TYPES@" becomes "image/jpeg;image/bmp;...;"
// and a line that holds only "@MEDIA_TYPES@" becomes one <mediatype> line per type, indented
// as it was.
#include <algorithm>
#include <string>
#include <vector>

#include "frame/MediaExtensions.h"
#include "packaging/TemplateFill.h"

namespace {

std::vector<std::string> MimeTypes() {
    std::vector<std::string> types;
    for (const imbrica::MediaExtension& m : imbrica::SupportedMediaExtensions()) {
        const std::string type = m.mimeType;
        if (!type.empty() && std::find(types.begin(), types.end(), type) == types.end()) {
            types.push_back(type);
        }
    }
    return types;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> types = MimeTypes();
    std::string desktopList;
    for (const std::string& type : types) {
        desktopList += type + ";";
    }
    return imbrica::FillTemplate(argc, argv, [&](std::string& line, int, std::ostream& out) {
        const size_t media = line.find("@MEDIA_TYPES@");
        if (media != std::string::npos && line.find_first_not_of(' ') == media &&
            line.size() == media + 13) {
            for (const std::string& type : types) {
                out << line.substr(0, media) << "<mediatype>" << type << "</mediatype>\n";
            }
            return true;
        }
        for (size_t at; (at = line.find("@MIME_TYPES@")) != std::string::npos;) {
            line.replace(at, 12, desktopList);
        }
        out << line << '\n';
        return true;
    });
}
