// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window: its percentage label, accumulated progress, owner and keys.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include "app/ProgressDlg.h"

using namespace imbrica;

// Drives the progress window through its public calls and reads the results back from its child
// label and bar. Qt Test runs the private slots one by one; a slot with a matching _data function
// runs once for each row, fetching columns by name, so column names and types must agree with the
// QFETCH lines. The window shares state with its owner, which it disables in Create and enables
// again when it goes. That is why tests with an owner declare it first: the window is then
// destroyed before the widget it has to restore.
class ProgressTest : public QObject {
    Q_OBJECT
private slots:
    void percentText_data();
    void percentText();
    void accumulatedProgress_data();
    void accumulatedProgress();
    void barWrapsPastTheHighEnd();
    void ownerDisabledWhileItExists();
    void alreadyDisabledOwnerStaysDisabled();
    void ownerTakesTheActivationBack_data();
    void ownerTakesTheActivationBack();
    void enterEscapeAndCloseChangeNothing();
    void titleAndStartLabel();
    void callsBeforeCreateOnlyKeepBooks();
    void statusKeepsBothLinesInSight_data();
    void statusKeepsBothLinesInSight();

private:
    // Looks the child up by object name and type. findChild gives null when nothing matches and
    // the callers dereference at once, so a renamed id crashes the tests instead of failing them.
    static QLabel* Percent(CProgressDlg& p) { return p.findChild<QLabel*>("id1004"); }
    static QProgressBar* Bar(CProgressDlg& p) { return p.findChild<QProgressBar*>("id1003"); }
};

void ProgressTest::statusKeepsBothLinesInSight_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("short name") << "/tmp/t.tab";
    QTest::newRow("long name")
        << "/home/someone/projects/rough-sets/experiments/2026/december/photographs/"
           "a-rather-long-decision-table-name.tab";
}

void ProgressTest::statusKeepsBothLinesInSight() {
    QFETCH(QString, name);
    CProgressDlg progress;
    QVERIFY(progress.Create(nullptr));
    // The doubled ampersand is expected to arrive in the label's text as a single one, which the
    // check of the first line relies on.
    const std::string text =
        "Table contains 12000000 rows && 9 attributes + decision.\n" + name.toStdString();
    progress.SetStatusText(text);
    auto* status = progress.findChild<QLabel*>("id1005");
    const QStringList lines = status->text().split('\n');
    // Must come before the indexing below: a failed QCOMPARE leaves the function, so lines[1] is
    // never read from a one-line text.
    QCOMPARE(lines.size(), 2);
    const QFontMetrics metrics(status->font());
    for (const QString& line : lines) {
        // Each line fits the label's width, so neither wraps onto the other.
        QVERIFY2(metrics.horizontalAdvance(line) <= status->contentsRect().width(),
                 qPrintable(line));
    }
    QVERIFY(lines[0].startsWith("Table contains 12000000 rows & 9"));
    // The name keeps its start and its end.
    QVERIFY(lines[1].startsWith("/"));
    // With the long name, the width check and these two ends together hold only if the text is
    // shortened somewhere between them.
    QVERIFY(lines[1].endsWith(".tab"));
    QVERIFY(2 * metrics.lineSpacing() <= status->contentsRect().height());
}

// The percentage is taken relative to the low end and cut to a whole number: 75 in 50..150 gives
// 25, and 2 of 3 gives 66. Beyond the high end it starts again, so 101 reads 1% and 200 reads 0%,
// yet exactly 100 reads 100% and not 0%.
void ProgressTest::percentText_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << 0 << 100 << "0%";
    QTest::newRow("85") << 85 << 0 << 100 << "85%";
    QTest::newRow("full bar reads 100") << 100 << 0 << 100 << "100%";
    QTest::newRow("101 wraps to 1") << 101 << 0 << 100 << "1%";
    QTest::newRow("150 wraps to 50") << 150 << 0 << 100 << "50%";
    QTest::newRow("200 wraps to 0") << 200 << 0 << 100 << "0%";
    QTest::newRow("range 0..200, 100") << 100 << 0 << 200 << "50%";
    QTest::newRow("range 50..150, 75") << 75 << 50 << 150 << "25%";
    QTest::newRow("range 0..3, 2 truncates") << 2 << 0 << 3 << "66%";
}

void ProgressTest::percentText() {
    QFETCH(int, position);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(QString, text);
    QCOMPARE(CProgressDlg::PercentText(position, low, high), text);
}

void ProgressTest::accumulatedProgress_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("label");
    // A 100 x 100 frame: one report per conversion, nine conversions.
    QTest::newRow("100 x 100") << 18.204444444444444 << 9 << 9 << "9%";
    // A 640 x 480 frame: 19 reports per conversion.
    QTest::newRow("640 x 480") << 0.5925925925925926 << 171 << 85 << "85%";
    QTest::newRow("0.6 steps every second call") << 0.6 << 5 << 2 << "2%";
    // Three times 0.3 is 0.9, so no step happens and the label keeps its starting text, spaces
    // included.
    QTest::newRow("below one never steps") << 0.3 << 3 << 0 << " 0 %";
}

void ProgressTest::accumulatedProgress() {
    QFETCH(double, amount);
    QFETCH(int, calls);
    QFETCH(int, steps);
    QFETCH(QString, label);
    QWidget owner;
    owner.show();
    CProgressDlg progress;
    QVERIFY(progress.Create(&owner));
    for (int i = 0; i < calls; ++i) {
        progress.AddProgress(amount);
    }
    QCOMPARE(Bar(progress)->value(), steps);
    QCOMPARE(Percent(progress)->text(), label);
}

// StepBar returns the position before the step. The 101st call therefore returns 100 and puts the
// bar back to 0, while the label is worked out from the unwrapped 101 and reads 1%. Bar and label
// differ by one from there on.
void ProgressTest::barWrapsPastTheHighEnd() {
    CProgressDlg progress;
    progress.Create(nullptr);
    progress.SetBarRange(0, 100);
    for (int i = 0; i < 100; ++i) {
        QCOMPARE(progress.StepBar(), i);
    }
    QCOMPARE(Percent(progress)->text(), QStringLiteral("100%"));
    QCOMPARE(progress.StepBar(), 100);
    QCOMPARE(Percent(progress)->text(), QStringLiteral("1%"));
    QCOMPARE(Bar(progress)->value(), 0);
    QCOMPARE(progress.StepBar(), 0);
}

void ProgressTest::ownerDisabledWhileItExists() {
    QWidget owner;
    owner.show();
    {
        CProgressDlg progress;
        QVERIFY(progress.Create(&owner));
        QVERIFY(!owner.isEnabled());
        QVERIFY(progress.isEnabled());
        QVERIFY(progress.isVisible());
        QVERIFY(progress.OwnerDisabled());
        progress.Step();
        QVERIFY(!owner.isEnabled());
    }
    // Leaving the block destroyed the window without a DestroyWindow call, so destruction alone
    // has to give the owner back.
    QVERIFY(owner.isEnabled());
}

void ProgressTest::ownerTakesTheActivationBack_data() {
    QTest::addColumn<bool>("progressActivated");
    QTest::newRow("the progress window was active") << true;
    // Here DestroyWindow follows Create without waiting, so the window system may still be about
    // to activate the progress window.
    QTest::newRow("closed before its activation landed") << false;
}

// Once the progress window is gone the owner is active again, so its shortcuts work.
void ProgressTest::ownerTakesTheActivationBack() {
    QFETCH(bool, progressActivated);
    QWidget owner;
    owner.show();
    owner.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&owner));
    CProgressDlg progress;
    QVERIFY(progress.Create(&owner));
    if (progressActivated) {
        QTRY_COMPARE(QApplication::activeWindow(), &progress);
    }
    progress.DestroyWindow();
    // Activation changes arrive through the event loop, so this polls; a plain comparison could
    // run too early.
    QTRY_COMPARE(QApplication::activeWindow(), &owner);
    QVERIFY(owner.isEnabled());
}

// The window may only enable an owner that it disabled itself. OwnerDisabled tells the two cases
// apart, and an owner disabled beforehand must outlive the window unchanged.
void ProgressTest::alreadyDisabledOwnerStaysDisabled() {
    QWidget owner;
    owner.show();
    owner.setEnabled(false);
    {
        CProgressDlg progress;
        progress.Create(&owner);
        QVERIFY(!progress.OwnerDisabled());
    }
    QVERIFY(!owner.isEnabled());
}

// One step is taken first, so that the label and bar hold values a reset or an extra step would
// change.
void ProgressTest::enterEscapeAndCloseChangeNothing() {
    QWidget owner;
    owner.show();
    CProgressDlg progress;
    progress.Create(&owner);
    progress.Step();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(&progress, key);
    }
    progress.close();
    QVERIFY(progress.isVisible());
    QVERIFY(!owner.isEnabled());
    QCOMPARE(Percent(progress)->text(), QStringLiteral("1%"));
    QCOMPARE(Bar(progress)->value(), 1);
}

void ProgressTest::titleAndStartLabel() {
    CProgressDlg progress;
    progress.Create(nullptr);
    QCOMPARE(progress.windowTitle(), QStringLiteral("Creating attributes"));
    QCOMPARE(Percent(progress)->text(), QStringLiteral(" 0 %"));
    progress.SetStatusText("Preparing attributes..\nline two");
    QCOMPARE(progress.findChild<QLabel*>("id1005")->text(),
             QStringLiteral("Preparing attributes..\nline two"));
    CProgressDlg titled(std::string("Saving table"));
    titled.Create(nullptr);
    QCOMPARE(titled.windowTitle(), QStringLiteral("Saving table"));
}

// Without Create there are no checks on the stored values: the test shows that these calls return
// normally and do not bring the window into being.
void ProgressTest::callsBeforeCreateOnlyKeepBooks() {
    CProgressDlg progress;
    progress.SetStatusText("nothing");
    progress.AddProgress(2.0);
    progress.Step();
    progress.SetBarRange(0, 50);
    QVERIFY(!progress.IsCreated());
    QVERIFY(!progress.isVisible());
}

// Supplies main with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(ProgressTest)
#include "ProgressTest.moc"
