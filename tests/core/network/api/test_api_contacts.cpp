// Friends, groups, mention candidates and read receipts against the local
// server.
#include "network/api/api_contacts.h"
#include "support/api_fixture.h"
#include "support/json_literals.h"
#include "support/log_capture.h"
#include "support/task_runner.h"

#include <QTest>

using namespace kivo;
using fakezorq::Reply;
using kivo::test::apiErrorText;
using kivo::test::jsonValue;
using kivo::test::runTask;

class TestAPIContacts : public QObject {
    Q_OBJECT

private:
    // Holds the local server, the route builder and the log of sent requests. Most tests compare
    // that log line by line, so it must start out empty for each test function.
    kivo::test::APIFixture m_fx;

private Q_SLOTS:
    // The server is started once for the whole class. If it fails to start, every test after it is
    // pointless, so the check stops the run here.
    void initTestCase() { QVERIFY(m_fx.start()); }
    // Runs before every test function and every data row, so each sent() comparison below sees
    // only the requests from that row.
    void init() { m_fx.reset(); }

    // Each row gives three things: the payload the server wraps in a success reply, the friend
    // uids decoded from it in order, and the exact "[friends]" log lines. rawKeys lists the
    // top-level keys in sorted order, which is why "fd" comes before "group" even though the JSON
    // has them the other way round.
    void friends_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QList<qint64>>("uids");
        QTest::addColumn<QStringList>("log");
        // An empty "fd" array gives a summary line and also a sample line showing the raw "fd"
        // value.
        QTest::newRow("empty fd") << QByteArray("{\"fd\": []}") << QList<qint64>{}
                                  << QStringList{"[friends] rawKeys=[\"fd\"] rows=0 decoded=0",
                                                 "[friends] fd sample=[]"};
        // Here "fd" is an object, and the rows are read from its "list". The bare number 5 is not
        // counted as a row, so rows=2. The uid 0 row is dropped, so decoded=1, which leaves only
        // uid 3.
        QTest::newRow("rows under list")
            << QByteArray("{\"group\": [], \"fd\": {\"list\": [{\"uid\": 3}, {\"uid\": 0}, 5]}}")
            << QList<qint64>{3}
            << QStringList{"[friends] rawKeys=[\"fd\", \"group\"] rows=2 decoded=1"};
        // A top-level array has no keys. The expected log has only the summary and no sample line.
        QTest::newRow("not an object") << QByteArray("[{\"uid\": 3}]") << QList<qint64>{}
                                       << QStringList{"[friends] rawKeys=[] rows=0 decoded=0"};
        // The 400-character value is cut in the sample. The opening quote plus 299 x's makes
        // exactly 300 characters.
        QTest::newRow("sample cut at 300")
            << QByteArray("{\"fd\": \"" + QByteArray(400, 'x') + "\"}") << QList<qint64>{}
            << QStringList{"[friends] rawKeys=[\"fd\"] rows=0 decoded=0",
                           "[friends] fd sample=\"" + QString(299, QLatin1Char('x'))};
        // Each emoji is one character but two UTF-16 units and four UTF-8 bytes. Expecting a quote
        // plus 299 emoji shows that the 300 cut counts characters, not units or bytes.
        QString faces;
        for (int i = 0; i < 400; ++i)
            faces += QStringLiteral("\U0001F600");
        QString cutFaces;
        for (int i = 0; i < 299; ++i)
            cutFaces += QStringLiteral("\U0001F600");
        QTest::newRow("sample cut at 300 characters")
            << QByteArray("{\"fd\": \"" + faces.toUtf8() + "\"}") << QList<qint64>{}
            << QStringList{"[friends] rawKeys=[\"fd\"] rows=0 decoded=0",
                           "[friends] fd sample=\"" + cutFaces};
    }
    // Whatever the payload shape, the call succeeds and sends exactly one GET with mode=1 and a
    // single page of up to 500.
    void friends() {
        QFETCH(QByteArray, data);
        QFETCH(QList<qint64>, uids);
        QFETCH(QStringList, log);
        m_fx.server.setReply(m_fx.route("/chat/mailList"), Reply::success(jsonValue(data)));
        // The capture is created right before the call, so the filtered lines come from this
        // call's decoding.
        kivo::test::LogCapture capture;
        const auto outcome = runTask(APIService::friends());
        QVERIFY(outcome.value);
        QList<qint64> got;
        for (const Friend& contact : *outcome.value)
            got.append(contact.uid);
        QCOMPARE(got, uids);
        QCOMPARE(capture.linesStartingWith(QStringLiteral("[friends]")), log);
        QCOMPARE(m_fx.sent(),
                 QList<QByteArray>{"GET /myzorq/chat/mailList?mode=1&pageNumber=1&pageSize=500"});
    }

    // Groups use the same mailList endpoint as friends, but with mode=2. They are decoded from the
    // "group" object's "list" and logged under "[groups]".
    void groups() {
        m_fx.server.setReply(m_fx.route("/chat/mailList"),
                             Reply::success(jsonValue("{\"group\": {\"list\": [{\"groupid\": 8, "
                                                      "\"name\": \"g\"}]}, \"fd\": []}")));
        kivo::test::LogCapture capture;
        const auto outcome = runTask(APIService::groups());
        QCOMPARE(outcome.value->size(), 1);
        QCOMPARE(outcome.value->first().groupid, 8);
        QCOMPARE(capture.linesStartingWith(QStringLiteral("[groups]")),
                 QStringList{"[groups] rawKeys=[\"fd\", \"group\"] rows=1 decoded=1"});
        QCOMPARE(m_fx.sent(),
                 QList<QByteArray>{"GET /myzorq/chat/mailList?mode=2&pageNumber=1&pageSize=500"});

        // An empty object has no "group" key. It still succeeds, giving an empty list and an
        // all-zero summary.
        m_fx.server.setReply(m_fx.route("/chat/mailList"), Reply::success(jsonValue("{}")));
        // The capture is cleared so that the second summary is compared on its own, without the
        // first call's line.
        capture.clear();
        QVERIFY(runTask(APIService::groups()).value->isEmpty());
        QCOMPARE(capture.linesStartingWith(QStringLiteral("[groups]")),
                 QStringList{"[groups] rawKeys=[] rows=0 decoded=0"});
    }

    // A failure reply's message becomes the error text unchanged. The single sent request shows
    // that mailList is not retried on another path or method.
    void mailListRefusalIsThrown() {
        m_fx.server.setReply(m_fx.route("/chat/mailList"), Reply::failure(QStringLiteral("忙")));
        QCOMPARE(apiErrorText(runTask(APIService::friends())), QStringLiteral("忙"));
        QCOMPARE(m_fx.sent().size(), 1);
    }

    // Each member is flattened to "uid:nick:avatar", with "-" when there is no avatar, so one
    // string compares all three fields.
    void atGroupUsers_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("members"); // "uid:nick:avatar"
        // The uid 0 row is dropped. The text uid "12" is read as a number. An empty remark and an
        // empty nick are kept as an empty nick, with no fallback name.
        QTest::newRow("uid 0 skipped, empty nicks kept")
            << QByteArray("[{\"uid\": 0, \"nick\": \"a\"}, {\"uid\": \"12\", \"remarkname\": \"\", "
                          "\"nick\": \"\"}]")
            << QStringList{"12::-"};
        // An object payload is read through its inner "data" array. The number 3 in that array is
        // skipped. "srcnick" supplies the nick when "nick" is absent.
        QTest::newRow("inner data with a number")
            << QByteArray("{\"data\": [{\"uid\": 5, \"srcnick\": \"x\", \"avatar\": \"/a\"}, 3]}")
            << QStringList{"5:x:/a"};
        // A top-level array holding a non-object gives an empty list, even though its first row is
        // valid. This differs from the inner "data" case above.
        QTest::newRow("mixed top-level array gives nothing")
            << QByteArray("[{\"uid\": 5, \"nick\": \"n\"}, 3]") << QStringList{};
        // "remarkname" is preferred over "nick". When nick and srcnick are numbers, neither
        // counts, so the nick falls back to 用户 followed by the uid. A numeric avatar is treated as
        // absent.
        QTest::newRow("remark first, numbers are absent")
            << QByteArray("[{\"uid\": 6, \"remarkname\": \"R\", \"nick\": \"N\"}, {\"uid\": 7, "
                          "\"nick\": 1, \"srcnick\": 2, \"avatar\": 3}]")
            << QStringList{"6:R:-", "7:用户7:-"};
        // Rows are read only from a top-level array or from "data", so a "list" key alone yields
        // nothing.
        QTest::newRow("no rows") << QByteArray("{\"list\": [{\"uid\": 1}]}") << QStringList{};
    }
    // The search key "a b" is sent percent-encoded as a%20b on the .zorq_x path.
    void atGroupUsers() {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, members);
        m_fx.server.setReply(m_fx.route("/chat/atGroupUserList", PathSuffix::zorq),
                             Reply::success(jsonValue(data)));
        const auto outcome = runTask(APIService::atGroupUserList(9, QStringLiteral("a b")));
        QVERIFY(outcome.value);
        QStringList got;
        for (const AtGroupUser& user : *outcome.value)
            got.append(QString::number(user.uid) + ':' + user.nick + ':' +
                       user.avatar.value_or(QStringLiteral("-")));
        QCOMPARE(got, members);
        QCOMPARE(
            m_fx.sent(),
            QList<QByteArray>{"GET /myzorq/chat/atGroupUserList.zorq_x?groupid=9&searchkey=a%20b"});
    }

    // A 404 on the suffixed path is reported as "HTTP 404" after one request. Unlike
    // groupMsgReadUsers, there is no further attempt. An empty search key is still sent as an
    // empty parameter.
    void atGroupUsersHaveNoFallback() {
        m_fx.server.setReply(m_fx.route("/chat/atGroupUserList", PathSuffix::zorq),
                             Reply::raw(404, "no"));
        QCOMPARE(apiErrorText(runTask(APIService::atGroupUserList(9, QString()))),
                 QStringLiteral("HTTP 404"));
        QCOMPARE(m_fx.sent(),
                 QList<QByteArray>{"GET /myzorq/chat/atGroupUserList.zorq_x?groupid=9&searchkey="});
    }

    // "failures" is how many of the four attempts, taken in order, answer 404 before one gets the
    // answer.
    void readUsers_data() {
        QTest::addColumn<int>("failures"); // attempts that fail before the answer
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint64>("readcount");
        QTest::addColumn<qint64>("unreadcount");
        QTest::addColumn<QStringList>("reads");
        QTest::addColumn<QStringList>("unreads");
        // POST on the suffixed path fails and POST on the bare path answers. The blank nick " "
        // falls back to 用户1. With no count field in the answer, readcount is the size of reads
        // (1).
        QTest::newRow("bare POST after a 404")
            << 1
            << QByteArray("{\"ok\": true, \"data\": {\"reads\": [{\"uid\": 1, \"nick\": \" \"}], "
                          "\"unreads\": []}}")
            << qint64(1) << qint64(0) << QStringList{"1:用户1:-"} << QStringList{};
        // With no "data" key, the answer itself is the payload. The text "3" under readCount is
        // read as the number 3.
        QTest::newRow("payload is the answer without data")
            << 0 << QByteArray("{\"ok\": true, \"readCount\": \"3\", \"reads\": []}") << qint64(3)
            << qint64(0) << QStringList{} << QStringList{};
        // POST on both paths fails, and GET on the suffixed path answers. In reads, uid 0 is kept,
        // with groupavator as its avatar. The number 4 and the row without a uid are skipped, so
        // readcount is 1. The unread nick " b " is trimmed to "b", and unreadcount 9 comes from
        // the answer.
        QTest::newRow("suffixed GET after two failures")
            << 2
            << QByteArray("{\"data\": {\"reads\": [{\"uid\": 0, \"groupavator\": \"/g\"}, 4, "
                          "{\"nick\": \"no uid\"}], \"unreads\": [{\"uid\": \"2\", \"nick\": \" "
                          "b \", \"avatar\": \"/b\"}], \"unreadcount\": 9}}")
            << qint64(1) << qint64(9) << QStringList{"0:用户0:/g"} << QStringList{"2:b:/b"};
        // Only the fourth attempt answers. A numeric "data" gives empty lists and zero counts.
        QTest::newRow("bare GET last") << 3 << QByteArray("{\"data\": 1}") << qint64(0) << qint64(0)
                                       << QStringList{} << QStringList{};
    }
    void readUsers() {
        QFETCH(int, failures);
        QFETCH(QByteArray, answer);
        QFETCH(qint64, readcount);
        QFETCH(qint64, unreadcount);
        QFETCH(QStringList, reads);
        QFETCH(QStringList, unreads);
        const QString suffixed = m_fx.route("/chat/groupMsgReadUsers", PathSuffix::zorq);
        // failNth numbers the requests per path. The second request to the suffixed path is
        // therefore the GET, which is why the failing calls pair each path with 1 or 2.
        const QString bare = m_fx.route("/chat/groupMsgReadUsers");
        // Attempt order: POST suffixed, POST bare, GET suffixed, GET bare.
        const QList<QPair<QString, int>> calls{{suffixed, 1}, {bare, 1}, {suffixed, 2}, {bare, 2}};
        // Both paths carry the same answer, so whichever attempt is the first to get through
        // decides the result.
        m_fx.server.setReply(suffixed, Reply::json(jsonValue(answer)));
        m_fx.server.setReply(bare, Reply::json(jsonValue(answer)));
        for (int i = 0; i < failures; ++i)
            m_fx.server.failNth(calls.at(i).first, calls.at(i).second, 404);
        const auto outcome = runTask(APIService::groupMsgReadUsers(8, 77));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->readcount, readcount);
        QCOMPARE(outcome.value->unreadcount, unreadcount);
        auto describe = [](const QList<GroupMsgReadUser>& users) {
            QStringList out;
            for (const auto& user : users)
                out.append(QString::number(user.uid) + ':' + user.nick + ':' +
                           user.avatar.value_or(QStringLiteral("-")));
            return out;
        };
        QCOMPARE(describe(outcome.value->reads), reads);
        QCOMPARE(describe(outcome.value->unreads), unreads);
        const QList<QByteArray> all{"POST /myzorq/chat/groupMsgReadUsers.zorq_x groupid=8&mid=77",
                                    "POST /myzorq/chat/groupMsgReadUsers groupid=8&mid=77",
                                    "GET /myzorq/chat/groupMsgReadUsers.zorq_x?groupid=8&mid=77",
                                    "GET /myzorq/chat/groupMsgReadUsers?groupid=8&mid=77"};
        // The log holds exactly failures+1 requests, which shows that the search stops at the
        // first answer.
        QCOMPARE(m_fx.sent(), all.mid(0, failures + 1));
    }

    // A refused answer, with ok false or 0, ends the search. Without a msg, the fixed text
    // 查询已读详情失败 is used. Code 1001 gets no special handling; its msg is passed through.
    void readUsersRefusalEndsTheSearch_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("no message")
            << QByteArray("{\"ok\": false}") << QStringLiteral("查询已读详情失败");
        QTest::newRow("message") << QByteArray("{\"ok\": 0, \"msg\": \"无权限\"}")
                                 << QStringLiteral("无权限");
        QTest::newRow("expired login as the server's message")
            << QByteArray("{\"ok\": false, \"code\": 1001, \"msg\": \"请重新登录\"}")
            << QStringLiteral("请重新登录");
    }
    void readUsersRefusalEndsTheSearch() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        // The default reply covers every route. A later attempt would therefore be refused too,
        // and only the count of 1 shows that none was made.
        m_fx.server.setDefaultReply(Reply::json(jsonValue(answer)));
        QCOMPARE(apiErrorText(runTask(APIService::groupMsgReadUsers(8, 77))), error);
        QCOMPARE(m_fx.sent().size(), 1);
    }

    // The attempts go POST suffixed (500), POST bare (502), GET suffixed (200 but HTML, which also
    // counts as a failure), and GET bare (503). Only the last error reaches the caller.
    void readUsersThrowTheFourthError() {
        m_fx.server.setReplies(m_fx.route("/chat/groupMsgReadUsers", PathSuffix::zorq),
                               {Reply::raw(500, "a"), Reply::raw(200, "<html>", "text/html")});
        m_fx.server.setReplies(m_fx.route("/chat/groupMsgReadUsers"),
                               {Reply::raw(502, "b"), Reply::raw(503, "c")});
        QCOMPARE(apiErrorText(runTask(APIService::groupMsgReadUsers(8, 77))),
                 QStringLiteral("HTTP 503"));
        QCOMPARE(m_fx.sent().size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestAPIContacts)
#include "test_api_contacts.moc"
