// SPDX-License-Identifier: GPL-3.0-or-later
// The data exchange between the window's members and its edits, with its range checks.
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include "AppTestSupport.h"
#include "app/ControlIds.h"
#include "app/DialogTemplate.h"

using namespace imbrica;

// Puts text into a window's edits, runs the exchange in one direction or the other, and checks
// what reaches the members, the message list, the focus and the edits. UpdateData(true) reads
// edits into members and returns false at the first value it refuses; UpdateData(false) writes the
// members back over the edits. Two tests send Enter and Escape instead, to see which key starts
// that work. Every test builds its own fixture, so edits and messages start fresh each time.
class ExchangeTest : public QObject {
    Q_OBJECT
private slots:
    void outOfRange_data();
    void outOfRange();
    void firstFailureStopsTheExchange();
    void validValuesReachTheMembers();
    void writingControlsRunsNoHandler();
    void enterCommitsTheEdit_data();
    void enterCommitsTheEdit();
    void escapeKeepsTheWindowOpen();
};

// Each row must stream its values in the order of these columns. The limits are inclusive, so 256,
// 129, 0 and 33 are the nearest refused values beside 0 to 255, 0 to 128 and 1 to 32.
void ExchangeTest::outOfRange_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("kept");  // the edit's start value, which the member keeps
    const QString centre = QStringLiteral("Please enter an integer between 0 and 255.");
    const QString width = QStringLiteral("Please enter an integer between 0 and 128.");
    QTest::newRow("centre 300") << AttributeRow(1).centreEdit << "300" << centre << "127";
    QTest::newRow("centre of row 9 256") << AttributeRow(9).centreEdit << "256" << centre << "127";
    QTest::newRow("width 129") << AttributeRow(1).widthEdit << "129" << width << "32";
    // Empty text is refused with the range message too; it is not read as 0, which would be a
    // valid width.
    QTest::newRow("empty width") << AttributeRow(9).widthEdit << "" << width << "32";
    QTest::newRow("threshold 256") << int(kThresholdEdit) << "256" << centre << "128";
    // This number does not fit an int, so it must be refused as out of range rather than wrap to
    // some value that might pass.
    QTest::newRow("threshold beyond 32 bits")
        << int(kThresholdEdit) << "99999999999" << centre << "128";
    QTest::newRow("bins 0") << int(kBinsEdit) << "0"
                            << "Please enter an integer between 1 and 32."
                            << "1";
    QTest::newRow("bins 33") << int(kBinsEdit) << "33"
                             << "Please enter an integer between 1 and 32."
                             << "1";
    QTest::newRow("block height 0") << int(kBlockHeightEdit) << "0"
                                    << "Please enter an integer between 1 and 2147483647."
                                    << "2";
    QTest::newRow("shift not a number") << int(kShiftXEdit) << "x"
                                        << "Please enter an integer between 0 and 2147483647."
                                        << "0";
}

void ExchangeTest::outOfRange() {
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, kept);
    test::WindowFixture w;
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // check below needs this wait.
    QVERIFY(QTest::qWaitForWindowActive(w.dlg.get()));
    // Only an enabled edit can take the focus (and a typed value).
    w.dlg->Edit(id)->setEnabled(true);
    w.dlg->Edit(id)->setText(text);
    QVERIFY(!w.dlg->UpdateData(true));
    QCOMPARE(w.services.Texts(), std::vector<std::string>{message.toStdString()});
    QCOMPARE(QApplication::focusWidget(), w.dlg->Edit(id));
    // The member keeps its value: writing the members back restores the edit.
    w.dlg->UpdateData(false);
    QCOMPARE(w.dlg->Edit(id)->text(), kept);
}

// Members read before the failing edit take their new values and those after it keep the old ones:
// row 1 becomes 10, row 3 fails on 200, and row 2 stays at 127 although its edit holds 999.
void ExchangeTest::firstFailureStopsTheExchange() {
    test::WindowFixture w;
    QVERIFY(QTest::qWaitForWindowActive(w.dlg.get()));
    // The threshold comes before the rows; row 3 comes before row 2.
    w.dlg->Edit(AttributeRow(2).centreEdit)->setText("999");
    w.dlg->Edit(AttributeRow(3).widthEdit)->setText("200");
    w.dlg->Edit(AttributeRow(3).widthEdit)->setEnabled(true);
    w.dlg->Edit(AttributeRow(1).centreEdit)->setText("10");
    QVERIFY(!w.dlg->UpdateData(true));
    // Two edits are out of range, yet one message appears, because row 2 is never reached.
    QCOMPARE(w.services.messages.size(), size_t(1));
    QCOMPARE(QApplication::focusWidget(), w.dlg->Edit(AttributeRow(3).widthEdit));
    QCOMPARE(w.dlg->RowCentre(1), 10);  // read before the failure
    QCOMPARE(w.dlg->RowCentre(2), 127);
}

// Both ends of the ranges are accepted. Row 6 is left untouched to show that its neighbours'
// values do not spill into it.
void ExchangeTest::validValuesReachTheMembers() {
    test::WindowFixture w;
    w.dlg->Edit(kThresholdEdit)->setText("0");
    w.dlg->Edit(AttributeRow(5).centreEdit)->setText("255");
    w.dlg->Edit(AttributeRow(5).widthEdit)->setText("128");
    w.dlg->Edit(AttributeRow(7).widthEdit)->setText("0");
    QVERIFY(w.dlg->UpdateData(true));
    QVERIFY(w.services.messages.empty());
    QCOMPARE(w.dlg->Threshold(), uint8_t(0));
    QCOMPARE(w.dlg->RowCentre(5), 255);
    QCOMPARE(w.dlg->RowWidth(5), 128);
    QCOMPARE(w.dlg->RowWidth(7), 0);
    QCOMPARE(w.dlg->RowWidth(6), 32);
}

void ExchangeTest::writingControlsRunsNoHandler() {
    test::WindowFixture w;
    QSignalSpy thresholdChanged(w.dlg->Edit(kThresholdEdit), &QLineEdit::textChanged);
    w.dlg->Edit(kThresholdEdit)->setText("77");
    // The test's own setText is counted here, so the exchange must leave the count at 1, not 0.
    QCOMPARE(thresholdChanged.count(), 1);
    QVERIFY(w.dlg->UpdateData(true));
    w.dlg->UpdateData(false);
    QCOMPARE(thresholdChanged.count(), 1);
    QCOMPARE(w.dlg->Edit(kThresholdEdit)->text(), QStringLiteral("77"));
}

void ExchangeTest::enterCommitsTheEdit_data() {
    QTest::addColumn<QString>("centre");
    QTest::addColumn<int>("member");
    QTest::addColumn<bool>("message");
    QTest::newRow("300 is refused, 127 restored") << "300" << 127 << true;
    QTest::newRow("200 is taken") << "200" << 200 << false;
}

// Enter alone runs the exchange here; the test never calls UpdateData. With 300 the member stays
// 127 and the edit is rewritten to match; with 200 the member, slider and edit all end at 200.
void ExchangeTest::enterCommitsTheEdit() {
    QFETCH(QString, centre);
    QFETCH(int, member);
    QFETCH(bool, message);
    test::WindowFixture w;
    QVERIFY(QTest::qWaitForWindowActive(w.dlg.get()));
    QLineEdit* edit = w.dlg->Edit(AttributeRow(1).centreEdit);
    edit->setEnabled(true);
    edit->setFocus();
    edit->setText(centre);
    QTest::keyClick(edit, Qt::Key_Return);
    // Enter ends the input as leaving the edit does, and never closes the window.
    QVERIFY(w.dlg->isVisible());
    QCOMPARE(w.services.messages.empty(), !message);
    QCOMPARE(w.dlg->RowCentre(1), member);
    QCOMPARE(w.dlg->Slider(AttributeRow(1).centreSlider)->value(), member);
    QCOMPARE(edit->text(), QString::number(member));
}

// The edit holds a value the exchange would refuse, so the empty message list shows that Escape
// did not commit it.
void ExchangeTest::escapeKeepsTheWindowOpen() {
    test::WindowFixture w;
    QVERIFY(QTest::qWaitForWindowActive(w.dlg.get()));
    w.dlg->Edit(kThresholdEdit)->setText("999");
    QTest::keyClick(w.dlg.get(), Qt::Key_Escape);
    QVERIFY(w.dlg->isVisible());
    QVERIFY(w.services.messages.empty());
}

QTEST_MAIN(ExchangeTest)
#include "ExchangeTest.moc"
