// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

#include "frame/UserServices.h"

namespace imbrica {

// The desktop program's application object. An allocation that fails where no code was ready
// for it, while an event is handled, ends the program as every other failed allocation does
// ("Low memory!", exit code 1) instead of unwinding through Qt's event loop into an abort.
class CImbricaApplication : public QApplication {
public:
    CImbricaApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    // Who says "Low memory!"; until it is set, standard error does.
    void SetServices(IUserServices* services) { m_pServices = services; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    IUserServices* m_pServices = nullptr;
};

// Says "Low memory!" through services (standard error when there are none) and ends the
// program with exit code 1.
[[noreturn]] void EndOnLowMemory(IUserServices* services);

}  // namespace imbrica
