// SPDX-License-Identifier: GPL-3.0-or-later
// imbrica [FILE]: the desktop program; FILE is loaded at start as if chosen with "Load Image".
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <new>

#include "app/ImbricaApp.h"
#include "app/ImbricaApplication.h"
#include "app/QtUserServices.h"
#include "frame/LicenceNotice.h"

int main(int argc, char** argv) {
    // Answered before the window system is opened, so they work without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("imbrica %s\n%s\n", IMBRICA_VERSION, imbrica::kLicenceNotice);
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf(
            "Usage: imbrica [FILE]\n"
            "Opens the Imbrica window; FILE is loaded as if chosen with \"Load Image\".\n"
            "  --help     show this help\n"
            "  --version  show the version and the licence\n");
        return 0;
    }
    imbrica::CImbricaApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Imbrica"));
    QApplication::setDesktopFileName(QStringLiteral("org.imbrica.Imbrica"));

    const QStringList arguments = QApplication::arguments();
    std::string startFile;
    if (arguments.size() > 1) {
        startFile = QFileInfo(arguments.at(1)).absoluteFilePath().toStdString();
    }

    // ~/.config/Imbrica/Imbrica.conf
    QApplication::setOrganizationName(QStringLiteral("Imbrica"));
    QSettings settings;
    imbrica::QtUserServices services;
    services.SetSettings(&settings);
    application.SetServices(&services);
    imbrica::CImbricaApp app({&services, imbrica::CreateMediaDetector, &settings});
    try {
        app.InitInstance(startFile);
    } catch (const std::bad_alloc&) {
        // Outside any event: the window's making, or its end.
        imbrica::EndOnLowMemory(&services);
    }
    // The services end before the application, which may still handle events as it ends.
    application.SetServices(nullptr);
    return 0;
}
