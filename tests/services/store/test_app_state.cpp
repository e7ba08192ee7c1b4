// The root of the store: the IM connection's frames reach the part of the
// store they belong to.

#include "services/calls/call_controller.h"
#include "services/store/account_store.h"
#include "services/store/lists/session_list_model.h"
#include "services/store/session_store.h"
#include "support/log_capture.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"

#include <QJsonObject>
#include <QSignalSpy>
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

    // A flood of frames is applied a slice at a time, but in the order it
    // came: a notice between two runs of messages finds the first run
    // applied and the second not yet.
    void aFloodKeepsTheOrderOfItsFrames() {
        auto store = connected();
        QVERIFY(store);
        const SessionListModel* list = store->sessions()->list();
        const qint64 unread = list->find(103)->notreadcount.value_or(0);
        const auto message = [](qint64 mid) {
            return QJsonObject{{"chatlinkid", 103},
                               {"mid", mid},
                               {"uid", 10002},
                               {"nick", "李雷"},
                               {"ct", 1},
                               {"c", "第" + QString::number(mid)},
                               {"t", "2024-06-01 10:00:00"}};
        };
        std::optional<qint64> lastBeforeCall;
        connect(store->calls(), &CallController::presentationRequested, this,
                [&] { lastBeforeCall = list->find(103)->lastmsgid; });
        constexpr int kRun = 1500;
        for (int i = 1; i <= kRun; ++i)
            f.im.push(607, message(50000 + i));
        f.im.push(801, QJsonObject{{"fromuid", 2002}, {"id", "8"}, {"type", 1}});
        for (int i = kRun + 1; i <= 2 * kRun; ++i)
            f.im.push(607, message(50000 + i));
        QTRY_COMPARE_WITH_TIMEOUT(list->find(103)->lastmsgid,
                                  std::optional<qint64>(50000 + 2 * kRun), 20000);
        QCOMPARE(lastBeforeCall, std::optional<qint64>(50000 + kRun));
        QCOMPARE(list->find(103)->notreadcount.value_or(0), unread + 2 * kRun);
        QCOMPARE(list->at(0).id, 103);
    }
};

QTEST_MAIN(TestAppState)
#include "test_app_state.moc"
