// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "frame/UserServices.h"

namespace imbrica {

struct FileFilter {
    QString caption;   // as the chooser lists it
    QString patterns;  // as the caption's program states them, "*.jpg; *.bmp"
    // The same patterns for a file system whose names are case-sensitive: each letter of an
    // extension matches either case ("*.[jJ][pP][gG]"), and "*.*" means every file.
    QStringList caseFreePatterns;
};

// What the open and save choosers show and check. The first filter is preselected.
struct FileChooserSettings {
    QString title;
    std::vector<FileFilter> filters;
    bool fileMustExist = false;     // open: a typed name that does not exist is refused
    bool confirmOverwrite = false;  // save: naming an existing file asks first
    QString defaultSuffix;          // none
};

FileChooserSettings ChooserSettings(FileChooserMode mode);

// The filter strings for QFileDialog::setNameFilters: the caption followed by the case-free
// patterns in parentheses (the dialog is told to hide that part).
QStringList QtNameFilters(const FileChooserSettings& settings);

// A file name matches one of a filter's case-free patterns.
bool FilterAccepts(const FileFilter& filter, const QString& fileName);

}  // namespace imbrica
