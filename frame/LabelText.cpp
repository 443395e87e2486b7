// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/LabelText.h"

namespace imbrica {

// Steps over each "&" that has a successor and copies that successor unexamined, so "a&&&b" gives
// "a&b".
std::string LabelText(const std::string& caption) {
    std::string shown;
    shown.reserve(caption.size());
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
        }
        shown += caption[i];
    }
    return shown;
}

}  // namespace imbrica
