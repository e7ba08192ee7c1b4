/*
 * Checks how contact records are parsed from loosely typed server JSON. Friend::from and
 * GroupItem::from pick an id from several candidate keys in order, and return nothing without a
 * usable id. MailListParser::extractRows locates the row objects in a response. Table-driven slots
 * pair each fixture with the expected fields, using 0 in the id column for no record, while Text
 * columns tell an absent value from an empty one. The last slot checks that equality and qHash
 * take every field, and the position of each value, into account.
 */
#include "models/contacts/friend.h"
#include "models/contacts/group_item.h"
#include "models/contacts/mail_list_parser.h"
#include "support/json_literals.h"
#include "support/optional_columns.h"

#include <QTest>

using namespace kivo;
using kivo::test::jsonObject;
using kivo::test::jsonValue;
using kivo::test::Text;

class TestContacts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows fix Friend::from's lookup order: "uid", "id", then "friendId" and "friendid". A present
    // 0 ends the search with no friend, while a value that does not read as a number (text "abc",
    // null) passes to the next key. Ids may arrive as text or be negative.
    void friendFrom_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("uid"); // 0: no friend
        QTest::addColumn<Text>("nick");
        QTest::addColumn<Text>("remark");
        QTest::addColumn<Text>("letter");
        QTest::addColumn<QString>("display");
        QTest::newRow("id as text") << QByteArray(R"({"id":"15","nick":"Ann"})") << qint64(15)
                                    << Text("Ann") << Text() << Text() << "Ann";
        QTest::newRow("uid 0 stops the search")
            << QByteArray(R"({"uid":0,"id":15})") << qint64(0) << Text() << Text() << Text() << "";
        QTest::newRow("nick only")
            << QByteArray(R"({"nick":"x"})") << qint64(0) << Text() << Text() << Text() << "";
        QTest::newRow("uid before id") << QByteArray(R"({"uid":7,"id":8})") << qint64(7) << Text()
                                       << Text() << Text() << u"用户7"_qs;
        QTest::newRow("unreadable uid passes on")
            << QByteArray(R"({"uid":"abc","friendId":null,"friendid":"33"})") << qint64(33)
            << Text() << Text() << Text() << u"用户33"_qs;
        QTest::newRow("negative uid") << QByteArray(R"({"uid":-3})") << qint64(-3) << Text()
                                      << Text() << Text() << u"用户-3"_qs;
        // nick must be JSON text; a number leaves it absent, so displayName falls back to a fixed
        // prefix followed by the uid.
        QTest::newRow("numeric nick is no nick")
            << QByteArray(R"({"uid":5,"nick":123})") << qint64(5) << Text() << Text() << Text()
            << u"用户5"_qs;
        // displayName prefers a non-empty remark, then nick, then the uid label; an empty remark
        // is still stored as "" but skipped for display.
        QTest::newRow("empty remark shows nick")
            << QByteArray(R"({"uid":5,"remarkname":"","nick":"Bob"})") << qint64(5) << Text("Bob")
            << Text("") << Text() << "Bob";
        // The remark comes from "remarkname" then "remarkName", a non-text value passing on;
        // letter comes from "letter" then "chatindex".
        QTest::newRow("camel-case remark")
            << QByteArray(R"({"uid":5,"remarkName":"Al","nick":"Bob"})") << qint64(5) << Text("Bob")
            << Text("Al") << Text() << "Al";
        QTest::newRow("non-text remark passes on")
            << QByteArray(R"({"uid":5,"remarkname":1,"remarkName":"Al"})") << qint64(5) << Text()
            << Text("Al") << Text() << "Al";
        QTest::newRow("chatindex as letter")
            << QByteArray(R"({"uid":5,"chatindex":"B"})") << qint64(5) << Text() << Text()
            << Text("B") << u"用户5"_qs;
        QTest::newRow("letter before chatindex")
            << QByteArray(R"({"uid":5,"letter":"A","chatindex":"B"})") << qint64(5) << Text()
            << Text() << Text("A") << u"用户5"_qs;
        // Texts are stored and displayed exactly as sent, surrounding spaces included.
        QTest::newRow("texts kept untrimmed")
            << QByteArray(R"({"uid":5,"nick":" x "})") << qint64(5) << Text(" x ") << Text()
            << Text() << " x ";
    }
    void friendFrom() {
        QFETCH(QByteArray, json);
        QFETCH(qint64, uid);
        const auto f = Friend::from(jsonObject(json));
        // A 0 in the uid column means the row expects no Friend; the remaining columns are ignored
        // for such rows.
        if (uid == 0) {
            QVERIFY(!f);
            return;
        }
        QVERIFY(f);
        QCOMPARE(f->uid, uid);
        QTEST(f->nick, "nick");
        QTEST(f->remarkname, "remark");
        QTEST(f->letter, "letter");
        QTEST(f->displayName(), "display");
    }

    // avatar and sign are copied unchanged, and a JSON null nick is absent rather than empty.
    void friendOtherTexts() {
        const auto f =
            Friend::from(jsonObject(R"({"uid":1,"avatar":"/a.png","sign":"hi","nick":null})"));
        QVERIFY(f);
        QCOMPARE(f->avatar, Text("/a.png"));
        QCOMPARE(f->sign, Text("hi"));
        QCOMPARE(f->nick, Text());
    }

    // Rows fix GroupItem::from. The id is read from keys including "g", "groupid" and "groupId",
    // with "groupid" tried before "id". A present 0 ends the search, text ids are read as numbers,
    // and an object id gives no group. The name comes from "name" before "groupname", and a
    // non-text name passes on.
    void groupFrom_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("groupid"); // 0: no group
        QTest::addColumn<Text>("name");
        QTest::newRow("g and groupname")
            << QByteArray(R"({"g":9,"groupname":"G"})") << qint64(9) << Text("G");
        QTest::newRow("groupid 0 stops the search")
            << QByteArray(R"({"groupid":0,"id":5})") << qint64(0) << Text();
        QTest::newRow("groupId text, name first")
            << QByteArray(R"({"groupId":"12","name":"N","groupname":"M"})") << qint64(12)
            << Text("N");
        QTest::newRow("non-text name passes on")
            << QByteArray(R"({"id":3,"name":5,"groupname":"M"})") << qint64(3) << Text("M");
        QTest::newRow("groupid before id")
            << QByteArray(R"({"groupid":4,"id":5})") << qint64(4) << Text();
        QTest::newRow("name only") << QByteArray(R"({"name":"x"})") << qint64(0) << Text();
        QTest::newRow("id an object") << QByteArray(R"({"id":{"v":1}})") << qint64(0) << Text();
    }
    void groupFrom() {
        QFETCH(QByteArray, json);
        QFETCH(qint64, groupid);
        const auto g = GroupItem::from(jsonObject(json));
        if (groupid == 0) {
            QVERIFY(!g);
            return;
        }
        QVERIFY(g);
        QCOMPARE(g->groupid, groupid);
        QTEST(g->name, "name");
    }

    // intro keeps its spaces, and a numeric notice leaves notice absent.
    void groupOtherTexts() {
        const auto g =
            GroupItem::from(jsonObject(R"({"g":1,"avatar":"a","intro":" i ","notice":7})"));
        QVERIFY(g);
        QCOMPARE(g->avatar, Text("a"));
        QCOMPARE(g->intro, Text(" i "));
        QCOMPARE(g->notice, Text());
    }

    // Rows fix where extractRows looks: a top-level array, else "list" if it is an array, else
    // "data". Non-object elements are dropped. An array "list" wins even when empty, "rows" and
    // nested members are never searched, and scalar inputs give nothing. Each fixture row has one
    // key, so joined keys identify the row.
    void extractRows_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("keys"); // the single key of each row, in order
        QTest::newRow("array of objects")
            << QByteArray(R"([{"a":1},{"b":2}])") << QStringList{"a", "b"};
        QTest::newRow("mixed array")
            << QByteArray(R"([{"a":1},5,"x",{"b":2}])") << QStringList{"a", "b"};
        QTest::newRow("list with a number")
            << QByteArray(R"({"list":[{"a":1},2]})") << QStringList{"a"};
        QTest::newRow("list not an array, data is")
            << QByteArray(R"({"list":3,"data":[{"a":1},{"b":2}]})") << QStringList{"a", "b"};
        QTest::newRow("empty list decides")
            << QByteArray(R"({"list":[],"data":[{"a":1}]})") << QStringList{};
        QTest::newRow("rows is not looked at")
            << QByteArray(R"({"rows":[{"a":1}]})") << QStringList{};
        QTest::newRow("nested list not searched")
            << QByteArray(R"({"data":{"list":[{"a":1}]}})") << QStringList{};
        QTest::newRow("string") << QByteArray(R"("x")") << QStringList{};
        QTest::newRow("null") << QByteArray("null") << QStringList{};
    }
    void extractRows() {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, keys);
        const auto rows = MailListParser::extractRows(jsonValue(json));
        QStringList got;
        for (const QJsonObject& row : rows)
            got.append(row.keys().join(u','));
        QCOMPARE(got, keys);
    }

    // An undefined QJsonValue, which is what a lookup of a missing member returns, gives an empty
    // list.
    void extractRowsOfAbsentValue() {
        QVERIFY(MailListParser::extractRows(QJsonValue(QJsonValue::Undefined)).isEmpty());
    }

    // Equal records must compare equal and hash equally, and changing any checked field (sign
    // here, notice below) must change both equality and hash.
    void recordsCompareAndHashEveryField() {
        const auto a = Friend::from(jsonObject(R"({"uid":1,"nick":"n","sign":"s"})"));
        const auto b = Friend::from(jsonObject(R"({"uid":1,"nick":"n","sign":"s"})"));
        auto c = *a;
        c.sign = QStringLiteral("t");
        QCOMPARE(*a, *b);
        QCOMPARE(qHash(*a), qHash(*b));
        QVERIFY(!(c == *a));
        QVERIFY(qHash(c) != qHash(*a));
        // A value moving from one optional field to the next is a different record.
        Friend d{1, QStringLiteral("x"), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
        Friend e{1, std::nullopt, QStringLiteral("x"), std::nullopt, std::nullopt, std::nullopt};
        QVERIFY(qHash(d) != qHash(e));

        const auto g = GroupItem::from(jsonObject(R"({"g":2,"name":"n"})"));
        auto h = *g;
        // notice goes from absent to an empty string, which must count as a change, so absent and
        // empty are compared and hashed apart.
        h.notice = QString();
        QVERIFY(!(h == *g));
        QVERIFY(qHash(h) != qHash(*g));
    }
};

QTEST_GUILESS_MAIN(TestContacts)
#include "test_contacts.moc"
