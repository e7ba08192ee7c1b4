// The root of the store: the IM connection's frames reach the part of the
// store they belong to.

#include "services/calls/call_controller.h"
#include "services/store/account_store.h"
#include "support/log_capture.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"

#include <QJsonObject>
#include <QTest>

using namespace kivo;
using namespace kivo::test;

class TestAppState : public QObject {
    Q_OBJECT

    StoreFixture f;

    std::unique_ptr<AppState> connected() {
        auto store = f.makeStore();
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        if (!QTest::qWaitFor([&] { return store->wsConnected(); }, 5000)) return nullptr;
        return store;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    // Call notices go to the store's call controller, which takes an
    // invitation and ignores an end notice while no call is shown.
    void callNoticesReachTheCallController() {
        auto store = connected();
        QVERIFY(store);
        QVERIFY(store->calls());
        test::LogCapture log;
        f.im.push(813, QJsonObject{{"id", "7"}});
        QTRY_VERIFY_WITH_TIMEOUT(log.anyStartsWith(QStringLiteral("[call] ignore 813")), 5000);
        QVERIFY(!store->calls()->isPresented());
        f.im.push(801, QJsonObject{{"fromuid", 2002}, {"id", "7"}, {"type", 1}});
        QTRY_VERIFY_WITH_TIMEOUT(store->calls()->isPresented(), 5000);
        QCOMPARE(store->calls()->callId(), std::optional<QString>(QStringLiteral("7")));
    }
};

QTEST_MAIN(TestAppState)
#include "test_app_state.moc"
