// SPDX-License-Identifier: GPL-3.0-or-later
// Help > How Imbrica Computes opens the page of the rules behind every number with the
// desktop's viewer.
#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QUrl>

#include "AppTestSupport.h"
#include "app/RulesPage.h"

using namespace imbrica;

// Stands in for the desktop's viewer of local files: records what it is asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

class HelpMenuTest : public QObject {
    Q_OBJECT
private slots:
    void rulesEntryOpensTheRulesPage();
};

void HelpMenuTest::rulesEntryOpensTheRulesPage() {
    test::WindowFixture w;
    QAction* rules = w.dlg->findChild<QAction*>(QStringLiteral("actionRules"));
    QVERIFY(rules);
    QCOMPARE(rules->text(), QStringLiteral("How Imbrica &Computes"));
    auto* help = w.dlg->findChild<QMenu*>(QStringLiteral("menuHelp"));
    QVERIFY(help && help->actions().contains(rules));

    UrlRecorder viewer;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &viewer, "open");
    rules->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(viewer.opened.size(), 1);
    const QUrl url = viewer.opened.front();
    QVERIFY(url.isLocalFile());
    QVERIFY(url.toLocalFile().endsWith(QStringLiteral("/rules.md")));
    // The page there is the one that states the rules.
    QFile page(url.toLocalFile());
    QVERIFY(page.open(QIODevice::ReadOnly));
    QVERIFY(page.readAll().contains("The block grid never covers the last row and column"));
}

QTEST_MAIN(HelpMenuTest)
#include "HelpMenuTest.moc"
