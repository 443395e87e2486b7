// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DesktopSettings.h"

#include <QFileInfo>
#include <QSettings>
#include <QWidget>

namespace imbrica {

namespace {

// Keeps window geometry, chooser folders and recent files as values under fixed keys in the
// QSettings object the caller passes in. Nothing is cached here: each call reads or writes that
// store, and AddRecentFile builds on the list RecentFiles returns. Renaming a key makes values
// stored under the old one unreachable.
constexpr char kRecentFilesKey[] = "recentFiles";
constexpr char kWindowGeometryKey[] = "mainWindow/geometry";

const char* ChooserKey(FileChooserMode mode) {
    switch (mode) {
        case FileChooserMode::Open:
            return "choosers/openFolder";
        case FileChooserMode::Save:
            return "choosers/saveFolder";
        case FileChooserMode::SaveCurve:
            return "choosers/curveFolder";
        case FileChooserMode::SaveView:
            // Leaves the switch for the return below it, which also gives a mode outside the enum
            // a valid key.
            break;
    }
    return "choosers/viewFolder";
}

}  // namespace

QStringList RecentFiles(const QSettings& settings) {
    QStringList files = settings.value(QLatin1String(kRecentFilesKey)).toStringList();
    // Empty entries go before the count is cut, so they cannot take a real file's place.
    files.removeAll(QString());
    if (files.size() > kRecentFileCount) {
        files.erase(files.begin() + kRecentFileCount, files.end());
    }
    return files;
}

QStringList AddRecentFile(QSettings& settings, const QString& path) {
    // Made absolute first, so that a relative and a full path to one file count as the same entry.
    const QString file = QFileInfo(path).absoluteFilePath();
    QStringList files = RecentFiles(settings);
    files.removeAll(file);
    files.prepend(file);
    // Ten stored files and a new one make eleven; the last, oldest one goes.
    if (files.size() > kRecentFileCount) {
        files.erase(files.begin() + kRecentFileCount, files.end());
    }
    settings.setValue(QLatin1String(kRecentFilesKey), files);
    return files;
}

void ClearRecentFiles(QSettings& settings) {
    settings.remove(QLatin1String(kRecentFilesKey));
}

QString ChooserFolder(const QSettings& settings, FileChooserMode mode) {
    return settings.value(QLatin1String(ChooserKey(mode))).toString();
}

void SetChooserFolder(QSettings& settings, FileChooserMode mode, const QString& folder) {
    settings.setValue(QLatin1String(ChooserKey(mode)), folder);
}

void SaveWindowGeometry(QSettings& settings, const QWidget& window) {
    settings.setValue(QLatin1String(kWindowGeometryKey), window.saveGeometry());
}

bool RestoreWindowGeometry(const QSettings& settings, QWidget& window) {
    const QByteArray saved = settings.value(QLatin1String(kWindowGeometryKey)).toByteArray();
    // False also when Qt rejects the stored bytes.
    return !saved.isEmpty() && window.restoreGeometry(saved);
}

}  // namespace imbrica
