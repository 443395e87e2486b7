// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/UserServices.h"

#include <cstdlib>

#include "frame/MessageTexts.h"

namespace imbrica {

void FatalLowMemory(IUserServices& services, int exitCode, const std::string& title) {
    services.ShowMessage(kLowMemoryText, title, MessageIcon::None);
    services.EndProgram(exitCode);
    std::abort();  // EndProgram does not return
}

}  // namespace imbrica
