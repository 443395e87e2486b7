// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "app/ImbricaDlg.h"

namespace imbrica {

// The application: creates the main window, runs it until it closes, and ends.
class CImbricaApp {
public:
    explicit CImbricaApp(const ImbricaServices& services) : m_services(services) {}

    // Runs the main window, loading startFile first when it is given. False when the window
    // could not be created.
    bool InitInstance(const std::string& startFile = {});

    CImbricaDlg* m_pMainDlg = nullptr;

private:
    ImbricaServices m_services;
};

}  // namespace imbrica
