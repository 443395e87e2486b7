// SPDX-License-Identifier: GPL-3.0-or-later
// The window among the desktop's other programs: files dropped on it, the recent files, and
// what it remembers from one run to the next.
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "AppTestSupport.h"
#include "app/ControlIds.h"
#include "app/DesktopSettings.h"

using namespace imbrica;

namespace {

QString MakeFile(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    return path;
}

// The entries of File > Open Recent that open a file, as their paths.
QStringList RecentEntries(const CImbricaDlg& dlg) {
    QStringList files;
    for (QAction* entry : dlg.Actions().openRecent->actions()) {
        if (!entry->isSeparator() && !entry->toolTip().isEmpty() &&
            entry->toolTip().startsWith(QLatin1Char('/'))) {
            files << entry->toolTip();
        }
    }
    return files;
}

}  // namespace

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    void droppedFileLoads_data();
    void droppedFileLoads();
    void settingsRoundTrip();
    void recentFilesKeepTheNewestTen();
};

void DesktopTest::droppedFileLoads_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("loads");
    QTest::newRow("a local file") << "file" << true;
    QTest::newRow("plain text") << "text" << false;
    QTest::newRow("a remote address") << "remote" << false;
    QTest::newRow("a folder") << "folder" << false;
    QTest::newRow("a file while Load Image is off") << "disabled" << false;
}

void DesktopTest::droppedFileLoads() {
    QFETCH(QString, what);
    QFETCH(bool, loads);
    QTemporaryDir dir;
    const QString path = MakeFile(dir, QStringLiteral("dropped.jpg"));
    test::WindowFixture w(6, 4);
    QMimeData data;
    if (what == QLatin1String("text")) {
        data.setText(path);
    } else if (what == QLatin1String("remote")) {
        data.setUrls({QUrl(QStringLiteral("https://example.org/dropped.jpg"))});
    } else if (what == QLatin1String("folder")) {
        data.setUrls({QUrl::fromLocalFile(dir.path())});
    } else {
        data.setUrls({QUrl::fromLocalFile(path)});
    }
    if (what == QLatin1String("disabled")) {
        w.dlg->Control(kLoadImage)->setEnabled(false);
    }
    const QPoint at = w.dlg->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(w.dlg.get(), &enter);
    QCOMPARE(enter.isAccepted(), loads);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.dlg.get(), &drop);
    QCOMPARE(w.dlg->ImageReady(), loads);
    QCOMPARE(w.dlg->FileName(), loads ? path.toStdString() : std::string());
    // A drop is a load: the same controls follow it, no chooser opens.
    QVERIFY(w.services.chooserModes.empty());
    QCOMPARE(w.dlg->Control(kCreateTable)->isEnabled(), loads);
}

void DesktopTest::settingsRoundTrip() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("imbrica.conf")), QSettings::IniFormat);
    const QString first = MakeFile(dir, QStringLiteral("first.jpg"));
    const QString second = MakeFile(dir, QStringLiteral("second & more.jpg"));
    QRect placed;
    {
        test::WindowFixture w(6, 4, &settings);
        QVERIFY(RecentEntries(*w.dlg).isEmpty());
        QVERIFY(!w.dlg->Actions().openRecent->isEnabled());
        w.Load(first.toStdString());
        w.Load(second.toStdString());
        w.dlg->setGeometry(
            QRect(w.dlg->geometry().topLeft() + QPoint(40, 30), w.dlg->size() + QSize(120, 80)));
        placed = w.dlg->geometry();
        w.dlg->close();
    }
    // The next run: the same place and size, the files newest first.
    QSettings again(dir.filePath(QStringLiteral("imbrica.conf")), QSettings::IniFormat);
    test::WindowFixture w(6, 4, &again);
    QCOMPARE(w.dlg->geometry(), placed);
    QCOMPARE(RecentEntries(*w.dlg), QStringList({second, first}));
    QVERIFY(w.dlg->Actions().openRecent->isEnabled());
    const QList<QAction*> entries = w.dlg->Actions().openRecent->actions();
    QCOMPARE(entries.at(1)->text(), QStringLiteral("&2 first.jpg"));
    // "&" in a name is shown, not taken as the entry's key.
    QCOMPARE(entries.at(0)->text(), QStringLiteral("&1 second && more.jpg"));

    // Choosing an entry loads its file as "Load Image" does, and puts it first.
    entries.at(1)->trigger();
    QCOMPARE(w.dlg->FileName(), first.toStdString());
    QVERIFY(w.dlg->ImageReady());
    QCOMPARE(RecentEntries(*w.dlg), QStringList({first, second}));
    QVERIFY(w.services.chooserModes.empty());
}

void DesktopTest::recentFilesKeepTheNewestTen() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("imbrica.conf")), QSettings::IniFormat);
    test::WindowFixture w(6, 4, &settings);
    QStringList loaded;
    for (int i = 0; i < 12; ++i) {
        loaded.prepend(MakeFile(dir, QStringLiteral("f%1.jpg").arg(i)));
        w.Load(loaded.front().toStdString());
    }
    // A file loaded again moves up; it is not listed twice.
    w.Load(loaded.at(5).toStdString());
    loaded.move(5, 0);
    QCOMPARE(RecentEntries(*w.dlg), loaded.mid(0, kRecentFileCount));
    QCOMPARE(w.dlg->Actions().openRecent->actions().at(9)->text(), QStringLiteral("&0 f2.jpg"));
    // A load that fails is not listed.
    w.picture->failOpen = true;
    w.Load(dir.filePath(QStringLiteral("broken.jpg")).toStdString());
    QCOMPARE(RecentEntries(*w.dlg).front(), loaded.front());
}

QTEST_MAIN(DesktopTest)
#include "DesktopTest.moc"
