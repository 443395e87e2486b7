// SPDX-License-Identifier: GPL-3.0-or-later
// What the open and save choosers show and accept.
#include <QTest>

#include "app/FileChooserSettings.h"

using namespace imbrica;

class ChooserSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void titlesFiltersAndFlags();
    void patternsIgnoreCase_data();
    void patternsIgnoreCase();
    void qtFilterStringsKeepTheCaptions();
};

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

void ChooserSettingsTest::patternsIgnoreCase_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    const int open = int(FileChooserMode::Open);
    const int save = int(FileChooserMode::Save);
    for (const char* name : {"DSC0001.JPG", "photo.jpeg", "scan.TIFF", "frame.png",
                             "sticker.webp", "anim.GIF", "picture.ppm", "phone.MP4", "clip.mkv",
                             "clip.webm", "CLIP.MOV", "intro.m1v", "scan.bmp"}) {
        QTest::addRow("all supported: %s", name) << open << 0 << name << true;
    }
    QTest::newRow("all supported: notes.txt") << open << 0 << "notes.txt" << false;
    QTest::newRow("all supported: IMG_0001.HEIC") << open << 0 << "IMG_0001.HEIC" << false;
    QTest::newRow("photo.jpg") << open << 1 << "photo.jpg" << true;
    QTest::newRow("DSC0001.JPG") << open << 1 << "DSC0001.JPG" << true;
    QTest::newRow("Scan.Bmp") << open << 1 << "Scan.Bmp" << true;
    QTest::newRow("clip.avi not an image") << open << 1 << "clip.avi" << false;
    QTest::newRow("photo.jpeg not in the image filter") << open << 1 << "photo.jpeg" << false;
    QTest::newRow("CLIP.MOV") << open << 2 << "CLIP.MOV" << true;
    QTest::newRow("intro.m1v") << open << 2 << "intro.m1v" << true;
    QTest::newRow("all files: no extension") << open << 3 << "README" << true;
    QTest::newRow("DATA.TRN") << save << 0 << "DATA.TRN" << true;
    QTest::newRow("notes.TXT") << save << 1 << "notes.TXT" << true;
    QTest::newRow("table.tab not text") << save << 1 << "table.tab" << false;
}

void ChooserSettingsTest::patternsIgnoreCase() {
    QFETCH(int, mode);
    QFETCH(int, filter);
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    const FileChooserSettings settings = ChooserSettings(FileChooserMode(mode));
    QCOMPARE(FilterAccepts(settings.filters[size_t(filter)], name), accepted);
}

void ChooserSettingsTest::qtFilterStringsKeepTheCaptions() {
    const QStringList filters = QtNameFilters(ChooserSettings(FileChooserMode::Open));
    QCOMPARE(filters.size(), 4);
    QVERIFY(filters[0].startsWith(QStringLiteral("All supported files (*.[jJ][pP][gG] ")));
    QCOMPARE(filters[1],
             QStringLiteral("Image Files (*.jpg, *.bmp) (*.[jJ][pP][gG] *.[bB][mM][pP])"));
    QCOMPARE(filters[3], QStringLiteral("All Files (*.*) (*)"));
}

QTEST_MAIN(ChooserSettingsTest)
#include "ChooserSettingsTest.moc"
