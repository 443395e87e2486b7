// SPDX-License-Identifier: GPL-3.0-or-later
// "Save Table": the save chooser, the file the window writes for the picked rows, and the
// progress window while it is written.
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "AppTestSupport.h"
#include "app/ControlIds.h"
#include "app/DialogTemplate.h"
#include "app/ProgressDlg.h"
#include "table/EngineTable.h"

using namespace imbrica;

namespace {

// A frame with its attribute images, in the new vexel view with rows picked by the triples
// (row, centre, width).
struct TableWindow {
    test::WindowFixture w;
    int width, height;
    std::vector<int> picked;
    TableWindow(int frameWidth, int frameHeight, const QList<int>& rows)
        : width(frameWidth), height(frameHeight) {
        w.SetFrame(test::NoiseFrame(width, height, 5), width, height);
        w.Load();
        test::Click(w.dlg->Button(kCreateTable));
        test::Click(w.dlg->Button(kNewVexel));
        for (qsizetype i = 0; i + 2 < rows.size(); i += 3) {
            const AttributeRowIds& ids = AttributeRow(rows[i]);
            test::Click(w.dlg->Button(ids.checkBox));
            w.dlg->Slider(ids.centreSlider)->setSliderPosition(rows[i + 1]);
            w.dlg->Slider(ids.widthSlider)->setSliderPosition(rows[i + 2]);
            picked.push_back(rows[i]);
        }
    }

    // The table written out plainly: "K+1 N", then per pixel the picked rows' values each
    // followed by a space, and 1 when every value lies in its row's range; CR LF after each.
    QByteArray ExpectedTable() const {
        const int pixels = width * height;
        QByteArray text =
            QByteArray::number(int(picked.size()) + 1) + ' ' + QByteArray::number(pixels) + "\r\n";
        for (int i = 0; i < pixels; ++i) {
            bool inside = true;
            for (int row : picked) {
                const int v = w.dlg->Slots()[row - 1].GetData()[i];
                const ValueRange r = RangeOfRow(w.dlg->RowCentre(row), w.dlg->RowWidth(row));
                inside = inside && r.nLow <= v && v < r.nHigh;
                text += QByteArray::number(v) + ' ';
            }
            text += inside ? "1\r\n" : "0\r\n";
        }
        return text;
    }

    void Save(const QString& fileName) {
        w.services.chooserAnswers.push_back(fileName.toStdString());
        test::Click(w.dlg->Button(kSaveTable));
    }
};

QByteArray ReadAll(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The progress window on the screen, if one is.
CProgressDlg* ShownProgress() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* progress = qobject_cast<CProgressDlg*>(widget);
            progress && progress->isVisible()) {
            return progress;
        }
    }
    return nullptr;
}

}  // namespace

class SaveTableTest : public QObject {
    Q_OBJECT
private slots:
    void writesTheTableOfThePickedRows_data();
    void writesTheTableOfThePickedRows();
    void cancelledChooserWritesNothing();
    void progressWindowShowsTheSummary();
    void missingFolderIsReported();
    void unwritableFolderGivesTheReason();
};

void SaveTableTest::writesTheTableOfThePickedRows_data() {
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QList<int>>("clicks");  // controls clicked before saving
    QTest::addColumn<int>("bins");
    QTest::newRow("rows 1 and 9") << QList<int>{1, 10, 5, 9, 150, 50} << QList<int>{} << 1;
    QTest::newRow("no row: every line 1") << QList<int>{} << QList<int>{} << 1;
    QTest::newRow("width 0: every line 0") << QList<int>{4, 127, 0} << QList<int>{} << 1;
    QTest::newRow("upper, K-means bins, entropy: unsnapped")
        << QList<int>{2, 90, 33, 3, 128, 60} << QList<int>{kNewUpper, kKMeansBins, kEntropy} << 4;
    QTest::newRow("lower, 8 bins: unsnapped")
        << QList<int>{6, 60, 17} << QList<int>{kNewLower} << 8;
    QTest::newRow("all nine rows")
        << QList<int>{1,  100, 90,  2,  100, 90,  3,  100, 90,  4,  100, 90,  5, 100,
                      90, 6,   100, 90, 7,   100, 90, 8,   100, 90, 9,   100, 90}
        << QList<int>{} << 1;
}

void SaveTableTest::writesTheTableOfThePickedRows() {
    QFETCH(QList<int>, rows);
    QFETCH(QList<int>, clicks);
    QFETCH(int, bins);
    TableWindow t(9, 6, rows);
    CImbricaDlg& dlg = *t.w.dlg;
    dlg.Slider(kBinsSlider)->setSliderPosition(bins);
    for (int id : clicks) {
        test::Click(dlg.Button(id));
    }
    t.w.services.messages.clear();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString fileName = folder.filePath("pixels.tab");
    t.Save(fileName);
    QCOMPARE(t.w.services.chooserModes.back(), FileChooserMode::Save);
    QVERIFY(t.w.services.messages.empty());
    const QByteArray written = ReadAll(fileName);
    QCOMPARE(written, t.ExpectedTable());
    // The engine's own table of the same rows.
    const QString direct = folder.filePath("direct.tab");
    AttributeSelection selection;
    dlg.GetAttributeRanges(selection);
    SilentProgress progress;
    QVERIFY(WriteDecisionTable(dlg.Engine(), direct.toStdString(), selection, progress).Ok());
    QCOMPARE(ReadAll(direct), written);
    // The window is usable again and nothing else was left in the folder.
    QVERIFY(dlg.isEnabled());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void SaveTableTest::cancelledChooserWritesNothing() {
    TableWindow t(4, 3, {1, 127, 32});
    const auto shown = test::DisplayGrey(*t.w.dlg);
    bool progressSeen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { progressSeen |= ShownProgress() != nullptr; });
    watch.start(0);
    test::Click(t.w.dlg->Button(kSaveTable));  // no answer queued: cancelled
    QCoreApplication::processEvents();
    QCOMPARE(t.w.services.chooserModes.back(), FileChooserMode::Save);
    QVERIFY(t.w.services.messages.empty());
    QVERIFY(!progressSeen);
    QCOMPARE(test::DisplayGrey(*t.w.dlg), shown);
    QVERIFY(t.w.dlg->isEnabled());
}

void SaveTableTest::progressWindowShowsTheSummary() {
    TableWindow t(10, 10, {2, 100, 20, 5, 30, 10});
    QTemporaryDir folder;
    const QString fileName = folder.filePath("ten by ten.tab");
    QString status, title;
    bool ownerDisabled = false;
    qsizetype shownLines = 0;
    QTimer::singleShot(0, [&] {
        if (CProgressDlg* progress = ShownProgress()) {
            // A line too wide for the label is cut there; the tooltip has the whole text.
            const QLabel* label = progress->findChild<QLabel*>("id1005");
            status = label->toolTip().isEmpty() ? label->text() : label->toolTip();
            shownLines = label->text().split('\n').size();
            title = progress->windowTitle();
            ownerDisabled = !t.w.dlg->isEnabled();
        }
    });
    t.Save(fileName);
    QCOMPARE(title, QString("Saving table"));
    QVERIFY(ownerDisabled);
    QVERIFY(t.w.dlg->isEnabled());
    QVERIFY(ShownProgress() == nullptr);
    // The label shows the ampersand of the summary once, and the file name on the next line.
    QCOMPARE(status, "Table contains 100 rows & 2 attributes + decision.\n" + fileName);
    QVERIFY(status.endsWith(" attributes + decision.\n" + fileName));
    QCOMPARE(shownLines, qsizetype(2));
    QCOMPARE(ReadAll(fileName), t.ExpectedTable());
}

void SaveTableTest::unwritableFolderGivesTheReason() {
    if (geteuid() == 0) {
        QSKIP("the superuser can write into a read-only folder");
    }
    TableWindow t(3, 2, {7, 127, 32});
    QTemporaryDir folder;
    QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
    const QString fileName = folder.filePath("table.tab");
    t.w.services.messages.clear();
    t.Save(fileName);
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(t.w.services.Texts(),
             std::vector<std::string>{"Cannot open file!\nPermission denied"});
    QVERIFY(!QFile::exists(fileName));
    QVERIFY(t.w.dlg->isEnabled());
}

void SaveTableTest::missingFolderIsReported() {
    TableWindow t(3, 2, {7, 127, 32});
    QTemporaryDir folder;
    const QString fileName = folder.filePath("missing/table.tab");
    t.w.services.messages.clear();
    t.Save(fileName);
    QCOMPARE(t.w.services.messages.size(), size_t(1));
    const test::ShownMessage& shown = t.w.services.messages.front();
    QCOMPARE(shown.text, std::string("Cannot open file!\nNo such file or directory"));
    // The next chooser opens in the last folder that worked, not this one.
    QCOMPARE(t.w.services.chosenFilesFailed, 1);
    QCOMPARE(shown.title, fileName.toStdString());
    QCOMPARE(shown.icon, MessageIcon::Error);
    QVERIFY(!shown.owned);
    QVERIFY(!QFile::exists(fileName));
    QVERIFY(t.w.dlg->isEnabled());
}

QTEST_MAIN(SaveTableTest)
#include "SaveTableTest.moc"
