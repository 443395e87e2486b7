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
    QCOMPARE(open.filters.size(), size_t(3));
    QCOMPARE(open.filters[0].caption, QStringLiteral("Image Files (*.jpg, *.bmp)"));
    QCOMPARE(open.filters[0].patterns, QStringLiteral("*.jpg; *.bmp"));
    QCOMPARE(open.filters[1].caption,
             QStringLiteral("Video Files (*.avi; *.qt; *.mov; *.mpg; *.mpeg; *.m1v)"));
    QCOMPARE(open.filters[1].patterns, QStringLiteral("*.avi; *.qt; *.mov; *.mpg; *.mpeg; *.m1v"));
    QCOMPARE(open.filters[2].caption, QStringLiteral("All Files (*.*)"));
    QCOMPARE(open.filters[2].patterns, QStringLiteral("*.*;"));
    QVERIFY(open.fileMustExist);
    QVERIFY(!open.confirmOverwrite);
    QVERIFY(open.defaultSuffix.isEmpty());

    const FileChooserSettings save = ChooserSettings(FileChooserMode::Save);
    QCOMPARE(save.title, QStringLiteral("Save data table..."));
    QCOMPARE(save.filters.size(), size_t(3));
    QCOMPARE(save.filters[0].caption, QStringLiteral("Table Files (*.tab, *.trn, *.tst)"));
    QCOMPARE(save.filters[0].patterns, QStringLiteral("*.tab; *.trn; *.tst"));
    QCOMPARE(save.filters[1].caption, QStringLiteral("Text Files (*.txt)"));
    QCOMPARE(save.filters[1].patterns, QStringLiteral("*.txt"));
    QCOMPARE(save.filters[2].caption, QStringLiteral("All Files (*.*)"));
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
    QTest::newRow("photo.jpg") << open << 0 << "photo.jpg" << true;
    QTest::newRow("DSC0001.JPG") << open << 0 << "DSC0001.JPG" << true;
    QTest::newRow("Scan.Bmp") << open << 0 << "Scan.Bmp" << true;
    QTest::newRow("clip.avi not an image") << open << 0 << "clip.avi" << false;
    QTest::newRow("photo.jpeg not in the image filter") << open << 0 << "photo.jpeg" << false;
    QTest::newRow("CLIP.MOV") << open << 1 << "CLIP.MOV" << true;
    QTest::newRow("intro.m1v") << open << 1 << "intro.m1v" << true;
    QTest::newRow("all files: no extension") << open << 2 << "README" << true;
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
    QCOMPARE(filters.size(), 3);
    QCOMPARE(filters[0],
             QStringLiteral("Image Files (*.jpg, *.bmp) (*.[jJ][pP][gG] *.[bB][mM][pP])"));
    QCOMPARE(filters[2], QStringLiteral("All Files (*.*) (*)"));
}

QTEST_MAIN(ChooserSettingsTest)
#include "ChooserSettingsTest.moc"
