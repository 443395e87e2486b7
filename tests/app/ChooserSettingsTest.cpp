// SPDX-License-Identifier: GPL-3.0-or-later
// What the open and save choosers show and accept.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "app/ChooserFolders.h"
#include "app/FileChooserSettings.h"
#include "app/QtUserServices.h"
#include "batch/BatchInputs.h"

using namespace imbrica;

// Checks the file choosers from three sides: the settings table behind them, the folder each one
// starts in, and a real dialog on screen. The table tests read ChooserSettings and pass names
// through FilterAccepts, the Qt filter strings and the batch's folder walk, so that these agree on
// which files are supported. The folder test plays a run of successful and failed choices against
// a settings file. The dialog test opens a modal chooser and inspects it from a timer callback,
// which must also close it.
class ChooserSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void titlesFiltersAndFlags();
    void choosersShowTheirColumns();
    void patternsIgnoreCase_data();
    void patternsIgnoreCase();
    void qtFilterStringsKeepTheCaptions();
    void allSupportedFilesAreWhatABatchTakes();
    void aFailedChoiceGivesBackTheLastFolderThatWorked();
};

// Walks one sequence in which each step depends on the state left by the one before: nothing
// chosen, good, bad, failure, second failure. The checks cannot be reordered.
void ChooserSettingsTest::aFailedChoiceGivesBackTheLastFolderThatWorked() {
    QTemporaryDir top;
    QVERIFY(QDir(top.path()).mkpath("good") && QDir(top.path()).mkpath("bad"));
    const QString good = top.filePath("good"), bad = top.filePath("bad");
    QSettings settings(top.filePath("settings.ini"), QSettings::IniFormat);
    CChooserFolders folders(&settings);
    // The settings file is new and empty, so there is no remembered folder and the current
    // directory is the fallback.
    QCOMPARE(folders.StartFolder(FileChooserMode::Save), QDir::currentPath());
    folders.Chosen(FileChooserMode::Save, good + "/a.tab");
    QCOMPARE(folders.StartFolder(FileChooserMode::Save), good);
    // Another chooser without a folder of its own starts where this run last chose.
    QCOMPARE(folders.StartFolder(FileChooserMode::SaveView), good);
    // Choosing a file makes its folder current at once, before anyone knows whether the file can
    // be used. That is why a later failure has to undo it.
    folders.Chosen(FileChooserMode::Save, bad + "/b.tab");
    QCOMPARE(folders.StartFolder(FileChooserMode::Save), bad);
    // The call takes no mode: it applies to the latest choice, here the one in bad. It has to
    // restore both the Save folder and the folder shared with choosers that have none of their
    // own.
    folders.ChosenFileFailed();
    QCOMPARE(folders.StartFolder(FileChooserMode::Save), good);
    QCOMPARE(folders.StartFolder(FileChooserMode::SaveView), good);
    // The next run remembers the folder that worked.
    QCOMPARE(CChooserFolders(&settings).StartFolder(FileChooserMode::Save), good);
    // A second failure has nothing more to take back.
    folders.ChosenFileFailed();
    QCOMPARE(folders.StartFolder(FileChooserMode::Save), good);
}

void ChooserSettingsTest::titlesFiltersAndFlags() {
    const FileChooserSettings open = ChooserSettings(FileChooserMode::Open);
    QCOMPARE(open.title, QStringLiteral("Open image..."));
    // "All supported files" first, preselected; the classic three after it.
    QCOMPARE(open.filters.size(), size_t(4));
    QCOMPARE(open.filters[0].caption, QStringLiteral("All supported files"));
    QCOMPARE(open.filters[1].caption, QStringLiteral("Image Files (*.jpg, *.bmp)"));
    QCOMPARE(open.filters[1].patterns, QStringLiteral("*.jpg; *.bmp"));
    QCOMPARE(open.filters[2].caption,
             QStringLiteral("Video Files (*.avi; *.qt; *.mov; *.mpg; *.mpeg; *.m1v)"));
    QCOMPARE(open.filters[2].patterns, QStringLiteral("*.avi; *.qt; *.mov; *.mpg; *.mpeg; *.m1v"));
    QCOMPARE(open.filters[3].caption, QStringLiteral("All Files (*.*)"));
    // The trailing semicolon is part of the expected text, so code that splits this pattern list
    // meets an empty last piece.
    QCOMPARE(open.filters[3].patterns, QStringLiteral("*.*;"));
    QVERIFY(open.fileMustExist);
    QVERIFY(!open.confirmOverwrite);
    QVERIFY(open.defaultSuffix.isEmpty());

    const FileChooserSettings save = ChooserSettings(FileChooserMode::Save);
    QCOMPARE(save.title, QStringLiteral("Save data table..."));
    QCOMPARE(save.filters.size(), size_t(5));
    QCOMPARE(save.filters[0].caption, QStringLiteral("Table Files (*.tab, *.trn, *.tst)"));
    QCOMPARE(save.filters[0].patterns, QStringLiteral("*.tab; *.trn; *.tst"));
    QCOMPARE(save.filters[1].caption, QStringLiteral("Text Files (*.txt)"));
    QCOMPARE(save.filters[1].patterns, QStringLiteral("*.txt"));
    QCOMPARE(save.filters[2].caption, QStringLiteral("All Files (*.*)"));
    QCOMPARE(save.filters[3].caption, QStringLiteral("CSV Files (*.csv)"));
    QCOMPARE(save.filters[3].patterns, QStringLiteral("*.csv"));
    QCOMPARE(save.filters[4].caption, QStringLiteral("ARFF Files (*.arff)"));
    QCOMPARE(save.filters[4].patterns, QStringLiteral("*.arff"));
    QVERIFY(!save.fileMustExist);
    QVERIFY(save.confirmOverwrite);
}

// Each row names a mode, the index of one of its filters, a file name and the expected verdict.
// The indexes follow the filter order checked in titlesFiltersAndFlags, so reordering the filters
// means renumbering these rows.
void ChooserSettingsTest::patternsIgnoreCase_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    const int open = int(FileChooserMode::Open);
    const int save = int(FileChooserMode::Save);
    for (const char* name :
         {"DSC0001.JPG", "photo.jpeg", "scan.TIFF", "frame.png", "sticker.webp", "anim.GIF",
          "picture.ppm", "phone.MP4", "clip.mkv", "clip.webm", "CLIP.MOV", "intro.m1v", "scan.bmp",
          "IMG_0001.HEIC", "still.heif", "web.avif"}) {
        QTest::addRow("all supported: %s", name) << open << 0 << name << true;
    }
    QTest::newRow("all supported: notes.txt") << open << 0 << "notes.txt" << false;
    QTest::newRow("all supported: photo.jxl") << open << 0 << "photo.jxl" << false;
    QTest::newRow("photo.jpg") << open << 1 << "photo.jpg" << true;
    QTest::newRow("DSC0001.JPG") << open << 1 << "DSC0001.JPG" << true;
    QTest::newRow("Scan.Bmp") << open << 1 << "Scan.Bmp" << true;
    QTest::newRow("clip.avi not an image") << open << 1 << "clip.avi" << false;
    // The classic image filter lists *.jpg and *.bmp alone, so photo.jpeg passes filter 0 but not
    // filter 1.
    QTest::newRow("photo.jpeg not in the image filter") << open << 1 << "photo.jpeg" << false;
    QTest::newRow("CLIP.MOV") << open << 2 << "CLIP.MOV" << true;
    QTest::newRow("intro.m1v") << open << 2 << "intro.m1v" << true;
    // README has no dot, yet *.* must accept it: the pattern means all files here, not names
    // containing a dot.
    QTest::newRow("all files: no extension") << open << 3 << "README" << true;
    QTest::newRow("DATA.TRN") << save << 0 << "DATA.TRN" << true;
    QTest::newRow("notes.TXT") << save << 1 << "notes.TXT" << true;
    QTest::newRow("table.tab not text") << save << 1 << "table.tab" << false;
    const int curve = int(FileChooserMode::SaveCurve);
    QTest::newRow("curve: Accuracy.CSV") << curve << 0 << "Accuracy.CSV" << true;
    QTest::newRow("curve: curve.tab not CSV") << curve << 0 << "curve.tab" << false;
}

void ChooserSettingsTest::patternsIgnoreCase() {
    QFETCH(int, mode);
    QFETCH(int, filter);
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    // The mode travels through the data table as an int, so it is cast back to the enum before
    // use.
    const FileChooserSettings settings = ChooserSettings(FileChooserMode(mode));
    QCOMPARE(FilterAccepts(settings.filters[size_t(filter)], name), accepted);
}

// Qt's name filters are globs that may be matched case-sensitively, so each letter becomes a
// two-case set: *.jpg turns into *.[jJ][pP][gG]. The caption keeps its own parenthesised list, and
// the globs follow in a second pair of parentheses. *.* becomes a bare * so that names without a
// dot match too.
void ChooserSettingsTest::qtFilterStringsKeepTheCaptions() {
    const QStringList filters = QtNameFilters(ChooserSettings(FileChooserMode::Open));
    QCOMPARE(filters.size(), 4);
    QVERIFY(filters[0].startsWith(QStringLiteral("All supported files (*.[jJ][pP][gG] ")));
    QCOMPARE(filters[1],
             QStringLiteral("Image Files (*.jpg, *.bmp) (*.[jJ][pP][gG] *.[bB][mM][pP])"));
    QCOMPARE(filters[3], QStringLiteral("All Files (*.*) (*)"));
}

// A folder of files named for every pattern of "All supported files" (in lower and upper case)
// and for other media and non-media extensions: the batch's folder walk takes exactly the
// files that filter shows, so a batch over a folder meets every file the window opens there.
void ChooserSettingsTest::allSupportedFilesAreWhatABatchTakes() {
    const FileFilter all = ChooserSettings(FileChooserMode::Open).filters[0];
    QStringList names;
    for (QString pattern : all.patterns.split(QLatin1Char(';'))) {
        pattern = pattern.trimmed();
        // The names below are built by dropping the first character, which gives a usable name
        // only when the pattern is a star followed by an extension.
        QVERIFY2(pattern.startsWith(QStringLiteral("*.")), qPrintable(pattern));
        // *.jpg yields p.jpg and Q.JPG. The different first letters keep the two apart on a file
        // system that ignores case.
        names << QStringLiteral("p") + pattern.mid(1)
              << QStringLiteral("Q") + pattern.mid(1).toUpper();
    }
    // These names match none of the patterns. They include near misses such as a.jpg.bak, where a
    // supported extension is not the last one, and names with no extension or an empty one.
    names << "clip.m2ts"
          << "clip.mts"
          << "clip.m2v"
          << "clip.3gp"
          << "clip.flv"
          << "clip.wmv"
          << "photo.jfif"
          << "photo.jxl"
          << "scan.jp2"
          << "scan.dib"
          << "raw.dng"
          << "song.mp3"
          << "notes.txt"
          << "table.tab"
          << "a.jpg.bak"
          << "noext"
          << "dot.";
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList shown;
    for (const QString& name : names) {
        // The file is created empty and closed when the loop body ends, so the folder walk has
        // nothing but its name to go by.
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (FilterAccepts(all, name)) {
            shown << name;
        }
    }

    std::vector<BatchInput> inputs;
    std::string error;
    QVERIFY(GatherBatchInputs({dir.path().toStdString()}, {}, {}, inputs, error));
    QStringList taken;
    for (const BatchInput& input : inputs) {
        // The walk reports full paths, while shown holds bare names; making them relative lets the
        // two lists be compared.
        taken << QDir(dir.path()).relativeFilePath(QString::fromStdString(input.path));
    }
    // The walk's order need not be the creation order, so both lists are sorted and compared as
    // sets.
    shown.sort();
    taken.sort();
    QVERIFY2(taken == shown, qPrintable(QStringLiteral("shown: ") + shown.join(' ') +
                                        QStringLiteral("\ntaken: ") + taken.join(' ')));
    // Equality of the two lists would also hold if both were empty. Two accepted names per pattern
    // rules that out, and one extra name such as clip.mts would break the count.
    QCOMPARE(shown.size(), 2 * int(all.caseFreePatterns.size()));
}

void ChooserSettingsTest::choosersShowTheirColumns() {
    QTemporaryDir folder;
    QFile file(folder.filePath("a picture with a rather long name, 2026-08-14.jpg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The services object is given no folder, and the test relies on the chooser opening in the
    // current directory, where the one file lies.
    QDir::setCurrent(folder.path());
    QtUserServices services;
    bool seen = false;
    QStringList cut;
    // ChooseFile blocks in the dialog's own event loop, so the inspection is queued beforehand and
    // runs inside that loop. Capturing locals by reference works because they outlive the blocking
    // call.
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser) {
            return;
        }
        // Set once the dialog is found. Without it, a callback that met no chooser would leave cut
        // empty and look like a pass.
        seen = true;
        auto* tree = chooser->findChild<QTreeView*>();
        QHeaderView* header = tree ? tree->header() : nullptr;
        if (!header || header->count() < 4) {
            cut << QStringLiteral("no details view");
        } else {
            // The folder is read in the background: its one file is waited for.
            for (int i = 0; i < 500 && tree->model()->rowCount(tree->rootIndex()) == 0; ++i) {
                // Waiting runs the event loop, which lets the directory model deliver its rows;
                // the limit is 500 rounds of 10 ms, about 5 seconds.
                QTest::qWait(10);
            }
            // Name, size, type and date: every column lies inside the view, as wide as its
            // title and its cells.
            for (int i = 0; i < 4; ++i) {
                const QString title = tree->model()->headerData(i, Qt::Horizontal).toString();
                const int right = header->sectionViewportPosition(i) + header->sectionSize(i);
                const QModelIndex cell = tree->model()->index(0, i, tree->rootIndex());
                const QString text = tree->model()->data(cell).toString();
                // Column 0 draws the file icon before the name, so its width and 8 pixels of
                // spacing are added. With a 16-pixel icon and a 100-pixel name, the column needs
                // 124 pixels.
                const int icon = i == 0 ? tree->iconSize().width() + 8 : 0;
                const int needed = std::max(header->fontMetrics().horizontalAdvance(title),
                                            tree->fontMetrics().horizontalAdvance(text) + icon);
                if (header->isSectionHidden(i) || right > tree->viewport()->width() ||
                    header->sectionSize(i) < needed) {
                    cut << title +
                               QStringLiteral(" %1 < %2").arg(header->sectionSize(i)).arg(needed);
                }
            }
        }
        // Ends the modal loop; without it ChooseFile would never return. Problems are collected in
        // cut and checked afterwards, so that this line is reached even when a column is too
        // narrow.
        chooser->reject();
    });
    // A rejected chooser gives an empty file name.
    QVERIFY(services.ChooseFile(FileChooserMode::Open).empty());
    QVERIFY(seen);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
}

QTEST_MAIN(ChooserSettingsTest)
#include "ChooserSettingsTest.moc"
