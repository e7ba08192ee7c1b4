/*
 * Checks the small chat records: identity versus equality of mentioned group users, the id strings
 * of read-user lists and read-user requests, equality of call peers, and parsing of collected
 * message rows.
 */
#include "models/chat/at_group_user.h"
#include "models/chat/call_peer_info.h"
#include "models/chat/collected_message.h"
#include "models/chat/group_msg_read_users.h"
#include "models/chat/group_read_users_request.h"

#include "support/json_literals.h"

#include <QTest>

using namespace kivo;
using kivo::test::jsonObject;

class TestChatSmallRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two users with the same id but different nicks share id() and still compare unequal. An
    // explicit empty QString in the third member does not equal the {} default.
    void atUserIdentity() {
        const AtGroupUser a{5, QStringLiteral("A"), {}};
        const AtGroupUser b{5, QStringLiteral("B"), {}};
        QVERIFY(a != b);
        QCOMPARE(a.id(), b.id());
        QCOMPARE(qHash(a), qHash(AtGroupUser{5, QStringLiteral("A"), {}}));
        QVERIFY(AtGroupUser({5, QStringLiteral("A"), QString()}) != a);
    }

    // The id is readcount-unreadcount-reads size-unreads size-first reader uid, with 0 when there
    // are no readers. For example, counts 2 and 3, two readers, three unreaders and first uid 1001
    // give "2-3-2-3-1001". The counts are used as given even when they disagree with the lists,
    // and a negative uid produces a double dash.
    void readUsersId_data() {
        QTest::addColumn<qint64>("readcount");
        QTest::addColumn<qint64>("unreadcount");
        QTest::addColumn<QList<qint64>>("readers");
        QTest::addColumn<int>("unreaders");
        QTest::addColumn<QString>("expected");
        QTest::newRow("example") << qint64(2) << qint64(3) << QList<qint64>{1001, 1002} << 3
                                 << "2-3-2-3-1001";
        QTest::newRow("no readers")
            << qint64(0) << qint64(4) << QList<qint64>{} << 4 << "0-4-0-4-0";
        QTest::newRow("counts differ from lists")
            << qint64(9) << qint64(0) << QList<qint64>{-7} << 0 << "9-0-1-0--7";
    }
    void readUsersId() {
        QFETCH(qint64, readcount);
        QFETCH(qint64, unreadcount);
        QFETCH(QList<qint64>, readers);
        QFETCH(int, unreaders);
        GroupMsgReadUsers users;
        users.readcount = readcount;
        users.unreadcount = unreadcount;
        for (qint64 uid : readers)
            users.reads.append({uid, QStringLiteral("n"), {}});
        for (int i = 0; i < unreaders; ++i)
            users.unreads.append({i, QStringLiteral("u"), {}});
        QTEST(users.id(), "expected");
    }

    // The id uses only counts and uids, so a nick change keeps the id but breaks equality.
    void readUsersEquality() {
        GroupMsgReadUsers a;
        a.readcount = 2;
        a.reads = {{1, QStringLiteral("A"), {}}, {2, QStringLiteral("B"), {}}};
        GroupMsgReadUsers b = a;
        QCOMPARE(qHash(a), qHash(b));
        b.reads[1].nick = QStringLiteral("C");
        QCOMPARE(a.id(), b.id());
        QVERIFY(a != b);
    }

    // The request id is its two numbers joined by a dash.
    void requestId() {
        const GroupReadUsersRequest request{12, 340};
        QCOMPARE(request.id(), QStringLiteral("12-340"));
        QVERIFY(request != (GroupReadUsersRequest{12, 341}));
    }

    void callPeer() {
        const CallPeerInfo a{1, QStringLiteral("n"), QStringLiteral("a")};
        QCOMPARE(a, (CallPeerInfo{1, QStringLiteral("n"), QStringLiteral("a")}));
        // A nullopt third member is not equal to a set one.
        QVERIFY(a != (CallPeerInfo{1, QStringLiteral("n"), std::nullopt}));
    }

    // A numeric-string id parses, and a non-string title is replaced by the default label. Without
    // "content" the payload is nullopt, and a row with no id gives no record. "content" fills
    // payload, "t" fills createTime, and a numeric-string contentType becomes an integer.
    void favouriteRows() {
        const auto row = CollectedMessage::from(jsonObject("{\"id\": \"12\", \"title\": 5}"));
        QVERIFY(row);
        QCOMPARE(row->id, 12);
        QCOMPARE(row->title, QStringLiteral("[收藏]"));
        QCOMPARE(row->payload, std::nullopt);
        QVERIFY(!CollectedMessage::from(jsonObject("{\"title\": \"x\"}")));
        const auto full = CollectedMessage::from(
            jsonObject("{\"id\": 3, \"title\": \"t\", \"msgType\": \"image\", \"contentType\": "
                       "\"4\", \"content\": \"c\", \"thumbUrl\": \"/th\", \"t\": \"2024\"}"));
        QCOMPARE(full->msgType, QStringLiteral("image"));
        QCOMPARE(full->contentType, 4);
        QCOMPARE(full->payload, QStringLiteral("c"));
        QCOMPARE(full->thumbUrl, QStringLiteral("/th"));
        QCOMPARE(full->createTime, QStringLiteral("2024"));
    }
};

QTEST_GUILESS_MAIN(TestChatSmallRecords)
#include "test_chat_small_records.moc"
