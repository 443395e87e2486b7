// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace imbrica {

// The extension of a file name's last part in lower case, without its dot: "png" for
// "a/B.PNG" and for "a/.png"; empty when the last part has no dot ("dir.d/name", "name.").
std::string LowerCaseExtension(const std::string& fileName);

}  // namespace imbrica
