// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include "frame/UserServices.h"

class QSettings;
class QWidget;

namespace imbrica {

// What the desktop program remembers from one run to the next, in a settings store: the main
// window's place and size, the folder each file chooser was last left in, and the files
// loaded last.

// The recent files, newest first, at most this many.
constexpr int kRecentFileCount = 10;

QStringList RecentFiles(const QSettings& settings);
// Puts path first in the list (once, dropping an older entry of the same file and the oldest
// past the limit) and returns the new list.
QStringList AddRecentFile(QSettings& settings, const QString& path);
void ClearRecentFiles(QSettings& settings);

// The folder of the last file chosen with that chooser; empty before the first.
QString ChooserFolder(const QSettings& settings, FileChooserMode mode);
void SetChooserFolder(QSettings& settings, FileChooserMode mode, const QString& folder);

void SaveWindowGeometry(QSettings& settings, const QWidget& window);
// False when nothing was stored (the window is left as it is).
bool RestoreWindowGeometry(const QSettings& settings, QWidget& window);

}  // namespace imbrica
