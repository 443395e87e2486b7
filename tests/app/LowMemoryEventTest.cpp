// SPDX-License-Identifier: GPL-3.0-or-later
// An allocation that fails while the window handles an event, where no code was ready for it,
// ends the program with "Low memory!" and exit code 1, as every other failed allocation does.
#include <QEvent>
#include <QTest>
#include <new>
#include <string>
#include <vector>

#include "app/ImbricaApplication.h"
#include "support/FakeUserServices.h"

using namespace imbrica;

namespace {

// Runs out of memory whatever event it is given.
class CEventOutOfMemory : public QObject {
public:
    bool event(QEvent*) override { throw std::bad_alloc(); }
};

}  // namespace

class LowMemoryEventTest : public QObject {
    Q_OBJECT
private slots:
    void anEventThatRunsOutOfMemoryEndsTheProgram();
};

void LowMemoryEventTest::anEventThatRunsOutOfMemoryEndsTheProgram() {
    int argc = 1;
    char name[] = "imbrica";
    char* argv[] = {name, nullptr};
    CImbricaApplication application(argc, argv);
    test::FakeUserServices services;
    application.SetServices(&services);
    CEventOutOfMemory object;
    QEvent event(QEvent::User);
    try {
        QCoreApplication::sendEvent(&object, &event);
        QFAIL("the program went on");
    } catch (const test::ProgramEnded& ended) {
        QCOMPARE(ended.exitCode, 1);
    }
    QCOMPARE(services.Texts(), std::vector<std::string>{"Low memory!"});
}

QTEST_APPLESS_MAIN(LowMemoryEventTest)
#include "LowMemoryEventTest.moc"
