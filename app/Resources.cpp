// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Resources.h"

// The compiled-in resource files live in this static library: register them before first use.
static void RegisterImbricaResources() {
    // Supplies the program's fixed texts and its pictures. Strings are built in code, while the
    // icon and the picture come from the embedded resources and so call EnsureResources first. The
    // macro must be used outside any namespace, hence this global function.
    Q_INIT_RESOURCE(imbrica);
}

namespace imbrica {

namespace {

void EnsureResources() {
    // The static's initialiser runs once, on the first call.
    static const bool registered = (RegisterImbricaResources(), true);
    (void)registered;
}

}  // namespace

QString LoadResourceString(unsigned id) {
    switch (id) {
        case 101:
            return QStringLiteral("&About Imbrica...");
        case 104:
            return QStringLiteral("Creating attributes");
        default:
            return {};
    }
}

QString BuildLine() {
    // Both macros date the compilation of this source file, not the link.
    return QStringLiteral("Build: ") + QLatin1String(__TIME__) + QStringLiteral(", ") +
           QLatin1String(__DATE__);
}

QIcon ApplicationIcon() {
    EnsureResources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/imbrica/icon-32.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/imbrica/icon-16.png"), QSize(16, 16));
    return icon;
}

QPixmap AboutPicture() {
    EnsureResources();
    return QPixmap(QStringLiteral(":/imbrica/about-picture.png"));
}

}  // namespace imbrica
