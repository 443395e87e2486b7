// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FileChooserSettings.h"

#include <QRegularExpression>

#include "frame/MediaExtensions.h"

namespace imbrica {

namespace {

// "*.jpg" -> "*.[jJ][pP][gG]"; "*.*" -> "*".
QString CaseFreePattern(const QString& pattern) {
    // As a wildcard, "*.*" demands a dot and would hide names without an extension, such as
    // "README".
    if (pattern == QLatin1String("*.*")) {
        return QStringLiteral("*");
    }
    QString out;
    // Letters become a class of both cases because wildcard matching may be case sensitive; other
    // characters pass through, so "*.m1v" becomes "*.[mM]1[vV]".
    for (const QChar ch : pattern) {
        if (ch.isLetter()) {
            out += QLatin1Char('[') + ch.toLower() + ch.toUpper() + QLatin1Char(']');
        } else {
            out += ch;
        }
    }
    return out;
}

// Keeps the patterns as written and derives the case-free list from them, one entry per pattern.
FileFilter MakeFilter(const char* caption, const QString& patterns) {
    FileFilter filter{QString::fromLatin1(caption), patterns, {}};
    // Trimming removes the space after each semicolon, which would otherwise become part of the
    // pattern. The empty piece after the final semicolon of "*.*;" is dropped.
    for (QString p : filter.patterns.split(QLatin1Char(';'))) {
        p = p.trimmed();
        if (!p.isEmpty()) {
            filter.caseFreePatterns << CaseFreePattern(p);
        }
    }
    return filter;
}

// "*.jpg; *.jpeg; ...": every extension the loader decodes, the ones the batch walk takes.
QString SupportedPatterns() {
    // Built from the shared extension list, so a new extension there appears in the chooser
    // without a change here. The separator must stay one that MakeFilter splits on.
    QStringList patterns;
    for (const MediaExtension& m : SupportedMediaExtensions()) {
        patterns << QStringLiteral("*.") + QLatin1String(m.extension);
    }
    return patterns.join(QStringLiteral("; "));
}

}  // namespace

// Each mode sets only the fields it needs; the rest keep the defaults of FileChooserSettings.
FileChooserSettings ChooserSettings(FileChooserMode mode) {
    FileChooserSettings s;
    if (mode == FileChooserMode::Open) {
        s.title = QStringLiteral("Open image...");
        // Every kind of file the loader decodes comes first, then the classic filters.
        s.filters = {
            MakeFilter("All supported files", SupportedPatterns()),
            MakeFilter("Image Files (*.jpg, *.bmp)", "*.jpg; *.bmp"),
            MakeFilter("Video Files (*.avi; *.qt; *.mov; *.mpg; *.mpeg; *.m1v)",
                       "*.avi; *.qt; *.mov; *.mpg; *.mpeg; *.m1v"),
            MakeFilter("All Files (*.*)", "*.*;"),
        };
        s.fileMustExist = true;
    } else if (mode == FileChooserMode::SaveView) {
        s.title = QStringLiteral("Save view as...");
        s.filters = {
            MakeFilter("PNG Image (*.png)", "*.png"),
            MakeFilter("PPM Image (*.ppm)", "*.ppm"),
            MakeFilter("PGM Image, grey views (*.pgm)", "*.pgm"),
        };
        s.confirmOverwrite = true;
        // Matches the first filter, as "csv" does for the curve.
        s.defaultSuffix = QStringLiteral("png");
    } else if (mode == FileChooserMode::SaveCurve) {
        s.title = QStringLiteral("Save curve as...");
        s.filters = {MakeFilter("CSV Files (*.csv)", "*.csv"),
                     MakeFilter("All Files (*.*)", "*.*;")};
        s.confirmOverwrite = true;
        s.defaultSuffix = QStringLiteral("csv");
    } else {
        // Any remaining mode lands here, so a new one needs its own branch above. Unlike the other
        // two save modes, this one sets no default suffix.
        s.title = QStringLiteral("Save data table...");
        s.filters = {
            MakeFilter("Table Files (*.tab, *.trn, *.tst)", "*.tab; *.trn; *.tst"),
            MakeFilter("Text Files (*.txt)", "*.txt"),
            MakeFilter("All Files (*.*)", "*.*;"),
            // For other tools: pandas and R, and Weka.
            MakeFilter("CSV Files (*.csv)", "*.csv"),
            MakeFilter("ARFF Files (*.arff)", "*.arff"),
        };
        s.confirmOverwrite = true;
    }
    return s;
}

// Qt takes the patterns from the last parentheses, separated by spaces, so captions may contain
// parentheses of their own. The list keeps the order of settings.filters, so an index is valid in
// both.
QStringList QtNameFilters(const FileChooserSettings& settings) {
    QStringList list;
    for (const FileFilter& f : settings.filters) {
        list << f.caption + QStringLiteral(" (") + f.caseFreePatterns.join(QLatin1Char(' ')) +
                    QLatin1Char(')');
    }
    return list;
}

// The expression is anchored, so the whole name must match: "Photo.JPG" passes "*.jpg" but
// "a.jpg.txt" does not. Pass a bare file name, since "*" does not match across a path separator. A
// filter without patterns accepts nothing.
bool FilterAccepts(const FileFilter& filter, const QString& fileName) {
    for (const QString& p : filter.caseFreePatterns) {
        if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(p))
                .match(fileName)
                .hasMatch()) {
            return true;
        }
    }
    return false;
}

}  // namespace imbrica
