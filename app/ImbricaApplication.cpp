// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ImbricaApplication.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "frame/MessageTexts.h"

namespace imbrica {

// Hands a failed allocation during event delivery to EndOnLowMemory, which never returns, so
// notify needs no value after its catch.
bool CImbricaApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        EndOnLowMemory(m_pServices);
    }
}

void EndOnLowMemory(IUserServices* services) {
    if (services) {
        FatalLowMemory(*services);
    }
    // Reached without services, or if FatalLowMemory were to return.
    std::fprintf(stderr, "imbrica: %s\n", kLowMemoryText);
    std::exit(1);
}

}  // namespace imbrica
