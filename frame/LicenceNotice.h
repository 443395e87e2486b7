// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace imbrica {

// What `--version` of every program prints under its name and version.
inline constexpr char kLicenceNotice[] =
    "Copyright (C) 2026 the Imbrica developers\n"
    "License: GPL-3.0-or-later, the GNU General Public License version 3 or later\n"
    "<https://www.gnu.org/licenses/gpl-3.0.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.";

}  // namespace imbrica
