// SPDX-License-Identifier: GPL-3.0-or-later
// File > Save View As: the shown picture at frame size, read back from the file it wrote.
#include <unistd.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "AppTestSupport.h"
#include "app/ControlIds.h"

using namespace imbrica;

// Runs the window's two save commands with scripted answers from the file chooser, then looks at
// the disk, the messages and the status bar. Each _data slot fills the rows for the test of the
// same name, which makes a fresh temporary directory and window per row. The chooser's answer has
// to be queued before the command is triggered, since the command takes it while it runs. Accepted
// names are judged by reading the picture back, refused ones by the message and the directory's
// contents.
class SaveViewTest : public QObject {
    Q_OBJECT
private slots:
    void writesTheShownPicture_data();
    void writesTheShownPicture();
    void refusedNamesWriteNothing_data();
    void refusedNamesWriteNothing();
    void savesOverTheLoadedFileAreRefused_data();
    void savesOverTheLoadedFileAreRefused();
};

void SaveViewTest::writesTheShownPicture_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("attribute");
    QTest::newRow("the frame as PNG") << "view.png" << false;
    QTest::newRow("the frame as PPM") << "view.ppm" << false;
    QTest::newRow("an attribute image as PGM") << "view.pgm" << true;
    // The upper-case suffix has to be taken as PNG too.
    QTest::newRow("an attribute image as PNG") << "VIEW.PNG" << true;
}

void SaveViewTest::writesTheShownPicture() {
    QFETCH(QString, name);
    QFETCH(bool, attribute);
    QTemporaryDir dir;
    // Odd width: the display rows are padded, the file's are not.
    test::WindowFixture w(7, 5);
    w.SetFrame(test::NoiseFrame(7, 5, 3), 7, 5);
    w.Load();
    if (attribute) {
        // The colour buttons work on attribute images, so the table has to be created before one
        // is chosen.
        test::Click(w.dlg->Button(kCreateTable));
        test::Click(w.dlg->Button(kIntensity));  // HSI intensity, in grey
    }
    const QString path = dir.filePath(name);
    w.services.chooserAnswers.push_back(path.toStdString());
    w.dlg->Actions().saveViewAs->trigger();
    QCOMPARE(w.services.chooserModes.back(), FileChooserMode::SaveView);
    QVERIFY(w.services.messages.empty());

    QImage saved(path);
    QVERIFY(!saved.isNull());
    QCOMPARE(saved.size(), QSize(7, 5));
    const uint8_t* frame = w.dlg->FrameSource()->Pixels();
    // The plane behind the intensity button, one byte per pixel; its bytes are read only in the
    // attribute rows.
    const uint8_t* plane = w.dlg->Slots()[2].GetData();
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            const QRgb pixel = saved.pixel(x, y);
            // Both sources have rows without padding. Pixel (2, 1) gives i = 9: byte 9 of the
            // plane, or bytes 27, 28 and 29 of the frame for blue, green and red.
            const int i = y * 7 + x;
            if (attribute) {
                QCOMPARE(qRed(pixel), int(plane[i]));
                QCOMPARE(qBlue(pixel), int(plane[i]));
            } else {
                QCOMPARE(qBlue(pixel), int(frame[3 * i]));
                QCOMPARE(qGreen(pixel), int(frame[3 * i + 1]));
                QCOMPARE(qRed(pixel), int(frame[3 * i + 2]));
            }
        }
    }
    QVERIFY(w.dlg->findChild<QStatusBar*>("statusBar")->currentMessage().contains(name));
}

void SaveViewTest::refusedNamesWriteNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("cancelled") << ""
                               << "";
    QTest::newRow("a colour view as PGM") << "view.pgm"
                                          << "a colour picture cannot be written as PGM";
    QTest::newRow("no picture format") << "view.jpg"
                                       << "not a .ppm, .pgm or .png picture";
}

void SaveViewTest::refusedNamesWriteNothing() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    QTemporaryDir dir;
    test::WindowFixture w(7, 5);
    w.Load();
    // An empty answer stands for a cancelled chooser. filePath would turn the empty name into the
    // directory's own path, so it is bypassed.
    const QString path = name.isEmpty() ? QString() : dir.filePath(name);
    w.services.chooserAnswers.push_back(path.toStdString());
    w.dlg->Actions().saveViewAs->trigger();
    // Even an empty file left behind by a refused save would fail here.
    QVERIFY(QDir(dir.path()).isEmpty());
    if (message.isEmpty()) {
        QVERIFY(w.services.messages.empty());
    } else {
        QCOMPARE(w.services.messages.size(), size_t(1));
        QVERIFY(QString::fromStdString(w.services.Texts().front()).endsWith(message));
    }
}

void SaveViewTest::savesOverTheLoadedFileAreRefused_data() {
    QTest::addColumn<bool>("table");  // Save Table, else Save View As
    QTest::addColumn<QString>("alias");
    QTest::addColumn<bool>("failedLoadAfter");  // another file chosen, which did not load
    for (const bool table : {true, false}) {
        const char* command = table ? "Save Table" : "Save View As";
        QTest::addRow("%s over the file", command) << table << "" << false;
        QTest::addRow("%s to a hard link", command) << table << "hard" << false;
        QTest::addRow("%s to a symbolic link", command) << table << "symbolic" << false;
        QTest::addRow("%s over the file shown after a failed load", command) << table << "" << true;
    }
}

// Either save over the loaded file, under its name or through a link to it, shows the refusal
// and writes nothing.
void SaveViewTest::savesOverTheLoadedFileAreRefused() {
    QFETCH(bool, table);
    QFETCH(QString, alias);
    QFETCH(bool, failedLoadAfter);
    QTemporaryDir dir;
    const QString loaded = dir.filePath("photo.png");
    QFile file(loaded);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Not a real PNG, just known bytes that the end of the test compares.
    file.write("the picture's bytes");
    file.close();
    QString chosen = loaded;
    if (!alias.isEmpty()) {
        chosen = dir.filePath("alias.png");
        const QByteArray from = QFile::encodeName(loaded), to = QFile::encodeName(chosen);
        // Both calls return 0 on success; a file system without such links fails here and not in
        // the later checks.
        QCOMPARE(alias == "hard" ? link(from, to) : symlink(from, to), 0);
    }
    test::WindowFixture w(7, 5);
    w.Load(loaded.toStdString());
    test::Click(w.dlg->Button(kCreateTable));  // Create table
    test::Click(w.dlg->Button(kNewVexel));     // New vexel, where Save Table is enabled
    // The failed load must leave photo.png as the loaded file: the refusal below names it, not
    // other.png, the name chosen last.
    if (failedLoadAfter) {
        w.picture->failOpen = true;
        w.Load(dir.filePath("other.png").toStdString());
        w.picture->failOpen = false;
        QVERIFY(!w.services.messages.empty());
    }
    // Drops the failed load's message, so the refusal has to be the only one left.
    w.services.messages.clear();
    w.services.chooserAnswers.push_back(chosen.toStdString());
    if (table) {
        test::Click(w.dlg->Button(kSaveTable));
    } else {
        w.dlg->Actions().saveViewAs->trigger();
    }
    QCOMPARE(
        w.services.Texts(),
        std::vector<std::string>{"The output is the input file: " + loaded.toStdString() + "."});
    QCOMPARE(w.services.messages.front().icon, MessageIcon::Error);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("the picture's bytes"));
    // An alias is an entry of its own, so two are expected with one and one without; a further
    // listed file would be something the save wrote. System also lists a link whose target is
    // gone.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(),
             alias.isEmpty() ? 1 : 2);
}

QTEST_MAIN(SaveViewTest)
#include "SaveViewTest.moc"
