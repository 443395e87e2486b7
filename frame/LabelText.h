// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace imbrica {

// The text a static label shows for its caption: "&&" shows one "&", and a single "&" marks
// the next character as the label's mnemonic and is not shown itself (a last "&" with nothing
// after it is shown). Works on UTF-8 bytes: "&" is never part of a longer sequence.
std::string LabelText(const std::string& caption);

}  // namespace imbrica
