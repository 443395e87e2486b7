// imbrica [FILE]: the desktop program; FILE is loaded at start as if chosen with "Load Image".
#include <QApplication>
#include <QFileInfo>
#include <QStringList>

#include "app/ImbricaApp.h"
#include "app/QtUserServices.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Imbrica"));
    QApplication::setDesktopFileName(QStringLiteral("org.imbrica.Imbrica"));

    const QStringList arguments = QApplication::arguments();
    std::string startFile;
    if (arguments.size() > 1) {
        startFile = QFileInfo(arguments.at(1)).absoluteFilePath().toStdString();
    }

    imbrica::QtUserServices services;
    imbrica::CImbricaApp app({&services, imbrica::CreateFfmpegMediaDetector});
    app.InitInstance(startFile);
    return 0;
}
