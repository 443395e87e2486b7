// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RulesPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace imbrica {

// Finds the rules page, preferring the copy installed relative to the program's directory to the
// one under the source docs, and gives it as a file URL.
QString RulesPagePath() {
    const QDir programs(QCoreApplication::applicationDirPath());
    const QString installed =
        programs.absoluteFilePath(QStringLiteral("../share/doc/imbrica/rules.md"));
    if (QFileInfo::exists(installed)) {
        // Folds the ".." away: bin/../share becomes share.
        return QDir::cleanPath(installed);
    }
    return QStringLiteral(IMBRICA_SOURCE_DOCS "/rules.md");
}

QUrl RulesPageUrl() {
    return QUrl::fromLocalFile(RulesPagePath());
}

}  // namespace imbrica
