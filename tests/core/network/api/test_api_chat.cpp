// The chat list, chat activation and the chat and message operations
// against the local server.
#include "network/api/api_chat.h"
#include "support/api_fixture.h"
#include "support/json_literals.h"
#include "support/task_runner.h"

#include <QTest>

#include <functional>

using namespace kivo;
using fakezorq::Reply;
using kivo::test::apiErrorText;
using kivo::test::jsonValue;
using kivo::test::runTask;

namespace {

using Operation = std::function<QCoro::Task<>()>;

// The operations that post a form with the suffix fallback, by name.
Operation suffixedOperation(const QByteArray& name) {
    using namespace APIService;
    // Each entry is a lambda that builds a new task when called, so every phase of suffixed()
    // sends a fresh request. The key is the same text as the matching data row's operation column.
    static const QHash<QByteArray, Operation> operations{
        {"pin", [] { return chatOper(3, ChatOper::pin); }},
        {"report with touid", [] { return chatOper(3, ChatOper::report, 8); }},
        {"recall", [] { return msgOper(3, 9001, MsgOper::recall); }},
        {"mute friend", [] { return modifyFriendPush(7, true); }},
        {"unmute friend", [] { return modifyFriendPush(7, false); }},
        {"mute group", [] { return modifyGroupPush(70, true); }},
        {"remind off only", [] { return modifySessionSetting(3, false); }},
        {"all settings",
         [] {
             // Leading and trailing spaces reach the body untrimmed: the "all settings" row
             // expects chatbg=%20bg%20, and the remark row expects the spaced name percent-encoded
             // as UTF-8.
             return modifySessionSetting(3, true, QStringLiteral(" bg "), QStringLiteral("b1"));
         }},
        {"remark", [] { return modifyFriendRemark(7, QStringLiteral(" 老 王 ")); }},
    };
    // QHash::value gives a default-constructed, empty std::function for a name that is not in the
    // table.
    return operations.value(name);
}

} // namespace

// Covers chat listing, chat activation, the operations that fall back from the suffixed path to
// the bare one, and reading session settings.
class TestAPIChat : public QObject {
    Q_OBJECT

private:
    // One fixture serves every test function. It is started once, then reset before each function
    // and before each data row.
    kivo::test::APIFixture m_fx;

private Q_SLOTS:
    // In Qt Test, a failure in initTestCase stops the remaining test functions from running, so a
    // server that does not start fails the whole case once.
    void initTestCase() { QVERIFY(m_fx.start()); }
    void init() { m_fx.reset(); }

    // Each row pairs a reply data shape with the ids expected from it. An object holding a list
    // and a bare array both work, and a scalar gives an empty result rather than an error.
    void chatList_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("empty list") << QByteArray("{\"list\": []}") << QList<qint64>{};
        // The bare number 3 is dropped. The third row has no id, but its chatlinkid string "4"
        // becomes id 4, giving {5, 4}.
        QTest::newRow("rows and a number")
            << QByteArray("[{\"id\": 5, \"name\": \"a\"}, 3, {\"chatlinkid\": \"4\"}]")
            << QList<qint64>{5, 4};
        QTest::newRow("row without id skipped")
            << QByteArray("{\"list\": [{\"name\": \"x\"}, {\"id\": 2}]}") << QList<qint64>{2};
        QTest::newRow("scalar") << QByteArray("\"none\"") << QList<qint64>{};
    }
    void chatList() {
        QFETCH(QByteArray, data);
        QFETCH(QList<qint64>, ids);
        // route() maps the short path to the server path; the request check below shows
        // "/chat/list" sent as "/myzorq/chat/list".
        m_fx.server.setReply(m_fx.route("/chat/list"), Reply::success(jsonValue(data)));
        const auto outcome = runTask(APIService::chatList());
        // value is checked for presence before it is dereferenced, so a failed call stops here
        // instead of crashing.
        QVERIFY(outcome.value);
        QList<qint64> got;
        for (const ChatSession& session : *outcome.value)
            got.append(session.id);
        QCOMPARE(got, ids);
        // Exactly one plain POST, with no suffixed attempt, is sent, and the form is declared with
        // a UTF-8 charset.
        QCOMPARE(m_fx.sent(), QList<QByteArray>{"POST /myzorq/chat/list"});
        QCOMPARE(m_fx.server.requests().first().header("Content-Type"),
                 QByteArray("application/x-www-form-urlencoded; charset=UTF-8"));
    }

    // A refused list call surfaces the server's own message as the error text, and is not retried.
    void chatListRefusalIsThrown() {
        m_fx.server.setReply(m_fx.route("/chat/list"), Reply::failure(QStringLiteral("忙")));
        QCOMPARE(apiErrorText(runTask(APIService::chatList())), QStringLiteral("忙"));
        QCOMPARE(m_fx.sent().size(), 1);
    }

    // -1 serves as "absent" in these columns because QTest columns cannot hold optionals. The
    // given lambda turns it into std::nullopt.
    void activateChat_data() {
        QTest::addColumn<qint64>("touid");   // -1: none
        QTest::addColumn<qint64>("groupid"); // -1: none
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<qint64>("id"); // -1: nothing
        // The inner "chat" object wins over the outer row, so the result is id 11, not 99. The
        // next row has no "chat" key, so its own id 12 is used.
        QTest::newRow("inner chat row")
            << qint64(5) << qint64(-1) << QByteArray("{\"chat\": {\"id\": 11}, \"id\": 99}")
            << QByteArray("/myzorq/chat/actChat?touid=5") << qint64(11);
        QTest::newRow("row itself") << qint64(-1) << qint64(8) << QByteArray("{\"id\": 12}")
                                    << QByteArray("/myzorq/chat/actChat?groupid=8") << qint64(12);
        // With both ids set, the query lists groupid before touid. An empty list yields no chat
        // but still counts as success.
        QTest::newRow("both ids, empty list")
            << qint64(5) << qint64(8) << QByteArray("[]")
            << QByteArray("/myzorq/chat/actChat?groupid=8&touid=5") << qint64(-1);
        // "chat" here is a number, and the row has no id of its own, so the call yields no chat.
        QTest::newRow("chat not an object")
            << qint64(5) << qint64(-1) << QByteArray("{\"chat\": 3, \"name\": \"n\"}")
            << QByteArray("/myzorq/chat/actChat?touid=5") << qint64(-1);
    }
    void activateChat() {
        QFETCH(qint64, touid);
        QFETCH(qint64, groupid);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, target);
        QFETCH(qint64, id);
        m_fx.server.setReply(m_fx.route("/chat/actChat"), Reply::success(jsonValue(data)));
        auto given = [](qint64 v) { return v < 0 ? std::nullopt : std::optional<qint64>(v); };
        const auto outcome = runTask(APIService::activateChat(given(touid), given(groupid)));
        QVERIFY(outcome.value);
        // value wraps an optional chat: the outer layer means success, the inner one whether a
        // chat was found. -1 stands for an empty inner optional.
        QCOMPARE(outcome.value->has_value() ? (*outcome.value)->id : qint64(-1), id);
        // Activation is a GET whose ids travel in the query string, unlike the other calls here,
        // which POST forms.
        QCOMPARE(m_fx.sent(), QList<QByteArray>{"GET " + target});
    }

    void suffixed_data() {
        QTest::addColumn<QByteArray>("operation");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        // Bodies list their fields in key order. true/false map to freeflag 1/2, and the remind
        // flag maps to sessionremindflag 1/2.
        QTest::newRow("pin") << QByteArray("pin") << QByteArray("/chat/oper")
                             << QByteArray("chatlinkid=3&oper=21");
        QTest::newRow("report with touid")
            << QByteArray("report with touid") << QByteArray("/chat/oper")
            << QByteArray("chatlinkid=3&oper=99&touid=8");
        QTest::newRow("recall") << QByteArray("recall") << QByteArray("/chat/msgOper")
                                << QByteArray("chatlinkid=3&mids=9001&oper=9");
        QTest::newRow("mute friend")
            << QByteArray("mute friend") << QByteArray("/friend/modifyFriendPush")
            << QByteArray("freeflag=1&frienduid=7");
        QTest::newRow("unmute friend")
            << QByteArray("unmute friend") << QByteArray("/friend/modifyFriendPush")
            << QByteArray("freeflag=2&frienduid=7");
        QTest::newRow("mute group")
            << QByteArray("mute group") << QByteArray("/group/modifyGroupPush")
            << QByteArray("freeflag=1&groupid=70");
        QTest::newRow("remind off only")
            << QByteArray("remind off only") << QByteArray("/chat/modifySessionSetting")
            << QByteArray("chatlinkid=3&sessionremindflag=2");
        QTest::newRow("all settings")
            << QByteArray("all settings") << QByteArray("/chat/modifySessionSetting")
            << QByteArray("chatbg=%20bg%20&chatbubble=b1&chatlinkid=3&sessionremindflag=1");
        QTest::newRow("remark") << QByteArray("remark") << QByteArray("/friend/modifyRemarkname")
                                << QByteArray("frienduid=7&remarkname=%20%E8%80%81%20%E7%8E%8B%20");
    }
    // Each operation: one request when the suffixed path accepts; the same
    // fields to the bare path when it refuses; the bare path's error when
    // both refuse.
    void suffixed() {
        QFETCH(QByteArray, operation);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        // route is the bare path and suffixed is the same path with the suffix. Both requests must
        // carry the identical body.
        const QString route = m_fx.route(QString::fromLatin1(path));
        const QString suffixed = m_fx.route(QString::fromLatin1(path), PathSuffix::zorq);
        // Recorded requests take the form "METHOD path body", with a single space before the form
        // body.
        const QByteArray first = "POST " + suffixed.toUtf8() + ' ' + body;
        const QByteArray second = "POST " + route.toUtf8() + ' ' + body;

        // Phase one: the suffixed path accepts, so the bare path is never tried.
        m_fx.server.setReply(suffixed, Reply::success());
        QVERIFY(runTask(suffixedOperation(operation)()).value);
        QCOMPARE(m_fx.sent(), QList<QByteArray>{first});

        // clearRequests empties only the request log. Replies set earlier stay in force, which
        // phases two and three rely on.
        m_fx.server.clearRequests();
        // A raw HTTP 404 on the suffixed path triggers the second POST to the bare path, which
        // succeeds.
        m_fx.server.setReply(suffixed, Reply::raw(404, "no"));
        m_fx.server.setReply(route, Reply::success());
        QVERIFY(runTask(suffixedOperation(operation)()).value);
        QCOMPARE(m_fx.sent(), (QList<QByteArray>{first, second}));

        m_fx.server.clearRequests();
        // Phase three: the suffixed path still answers 404 from phase two, and the bare path now
        // refuses. The reported error is the bare path's, after exactly two requests.
        m_fx.server.setReply(route, Reply::failure(QStringLiteral("bare refused")));
        QCOMPARE(apiErrorText(runTask(suffixedOperation(operation)())),
                 QStringLiteral("bare refused"));
        QCOMPARE(m_fx.sent().size(), 2);
    }

    // "-" marks an absent chatbg, because the column holds a plain QString.
    void sessionSetting_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("remindOn");
        QTest::addColumn<QString>("chatbg"); // "-": none
        // Only a remind flag of 2, given here as text, turns reminders off. 0, 3, a missing key
        // and non-object data all read as on.
        QTest::newRow("text 2 is off")
            << QByteArray("{\"sessionremindflag\": \"2\"}") << false << "-";
        QTest::newRow("0 is on") << QByteArray("{\"sessionremindflag\": 0}") << true << "-";
        QTest::newRow("3 is on") << QByteArray("{\"sessionremindflag\": 3}") << true << "-";
        QTest::newRow("empty") << QByteArray("{}") << true << "-";
        QTest::newRow("not an object") << QByteArray("[2]") << true << "-";
        // A numeric chatbg becomes its text "12". A blank " " background reads as absent.
        QTest::newRow("numeric background") << QByteArray("{\"chatbg\": 12}") << true << "12";
        QTest::newRow("blank background") << QByteArray("{\"chatbg\": \" \"}") << true << "-";
    }
    void sessionSetting() {
        QFETCH(QByteArray, data);
        QFETCH(bool, remindOn);
        QFETCH(QString, chatbg);
        // Only the suffixed route is answered, and the request check confirms that a single
        // suffixed POST sufficed.
        m_fx.server.setReply(m_fx.route("/chat/sessionSetting", PathSuffix::zorq),
                             Reply::success(jsonValue(data)));
        const auto outcome = runTask(APIService::sessionSetting(3));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->remindOn, remindOn);
        QCOMPARE(outcome.value->chatbg,
                 chatbg == u"-" ? std::nullopt : std::optional<QString>(chatbg));
        // No row sends chatbubble, so it is always absent here.
        QCOMPARE(outcome.value->chatbubble, std::nullopt);
        QCOMPARE(m_fx.sent(),
                 QList<QByteArray>{"POST /myzorq/chat/sessionSetting.zorq_x chatlinkid=3"});
    }

    // This time the fallback follows a 502 rather than a 404, and the bare path's data is the
    // result.
    void sessionSettingFallsBack() {
        m_fx.server.setReply(m_fx.route("/chat/sessionSetting", PathSuffix::zorq),
                             Reply::raw(502, "x"));
        m_fx.server.setReply(m_fx.route("/chat/sessionSetting"),
                             Reply::success(jsonValue("{\"chatbubble\": \"b\"}")));
        const auto outcome = runTask(APIService::sessionSetting(3));
        QCOMPARE(outcome.value->chatbubble, QStringLiteral("b"));
        QCOMPARE(m_fx.sent().size(), 2);
    }
};

// Runs the tests under a QCoreApplication with no GUI. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestAPIChat)
#include "test_api_chat.moc"
