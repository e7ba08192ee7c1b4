// The notices the store acts on, read from their bodies: whatever a member
// holds that cannot be read is absent, never a wrong number.

#include "network/im/im_notices.h"
#include "support/json_literals.h"

#include <QTest>

using namespace kivo;
using kivo::test::jsonObject;

// Registers the optionals so they can serve as test data columns.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestIMNotices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void operNotice_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<qint64>>("oper");
        QTest::addColumn<std::optional<qint64>>("mid");
        QTest::addColumn<std::optional<qint64>>("chat");
        QTest::addColumn<std::optional<QString>>("nick");
        using N = std::optional<qint64>;
        using S = std::optional<QString>;
        // operbizdata given as the text "9001" reads as 9001, and chatlinkid and opernick are read
        // as given.
        QTest::newRow("recall")
            << QByteArray(R"({"oper":9,"operbizdata":"9001","chatlinkid":101,"opernick":"李雷"})")
            << N(9) << N(9001) << N(101) << S("李雷");
        // oper as the text "18" reads as 18, and with no operbizdata the message id comes from
        // bizdata.
        QTest::newRow("burn read, id in bizdata")
            << QByteArray(R"({"oper":"18","bizdata":77})") << N(18) << N(77) << N() << S();
        QTest::newRow("operbizdata wins over bizdata")
            << QByteArray(R"({"oper":9,"operbizdata":5,"bizdata":6})") << N(9) << N(5) << N()
            << S();
        // An operbizdata that cannot be read as a number falls back to bizdata.
        QTest::newRow("unreadable operbizdata falls back")
            << QByteArray(R"({"oper":9,"operbizdata":"x5","bizdata":6})") << N(9) << N(6) << N()
            << S();
        // Without an operation the message id is not read at all, while chatlinkid as text still
        // reads as 101.
        QTest::newRow("no operation, no message read")
            << QByteArray(R"({"operbizdata":5,"chatlinkid":"101"})") << N() << N() << N(101) << S();
        // A Boolean oper counts as absent, so the message id is skipped too.
        QTest::newRow("a Boolean is no operation")
            << QByteArray(R"({"oper":true,"operbizdata":5})") << N() << N() << N() << S();
        // Fractions are cut off: 9.7 gives 9 and 5.2 gives 5.
        QTest::newRow("fraction dropped")
            << QByteArray(R"({"oper":9.7,"operbizdata":5.2})") << N(9) << N(5) << N() << S();
        // A nick that is not a string is absent, not turned into text.
        QTest::newRow("nick that is no text")
            << QByteArray(R"({"oper":9,"opernick":12})") << N(9) << N() << N() << S();
        QTest::newRow("empty") << QByteArray("{}") << N() << N() << N() << S();
    }
    void operNotice() {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<qint64>, oper);
        QFETCH(std::optional<qint64>, mid);
        QFETCH(std::optional<qint64>, chat);
        QFETCH(std::optional<QString>, nick);
        const OperNotice notice = OperNotice::from(jsonObject(body));
        QCOMPARE(notice.oper, oper);
        QCOMPARE(notice.mid, mid);
        QCOMPARE(notice.chatlinkid, chat);
        QCOMPARE(notice.opernick, nick);
    }

    // Operation 9 is the recall kind and 18 the burn kind; a notice without oper matches no kind.
    void operKinds() {
        QVERIFY(OperNotice::from(jsonObject(R"({"oper":9})")).is(OperNotice::Oper::recalled));
        QVERIFY(OperNotice::from(jsonObject(R"({"oper":18})")).is(OperNotice::Oper::burnDestroyed));
        QVERIFY(!OperNotice::from(jsonObject("{}")).is(OperNotice::Oper::recalled));
    }

    // Unlike oper, a text code must be plain digits: a leading blank, "35.0" and a Boolean all
    // give no code.
    void sysNoticeCode_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<qint64>>("code");
        using N = std::optional<qint64>;
        QTest::newRow("number") << QByteArray(R"({"code":35})") << N(35);
        QTest::newRow("text") << QByteArray(R"({"code":"36"})") << N(36);
        QTest::newRow("blank in front") << QByteArray(R"({"code":" 35"})") << N();
        QTest::newRow("fraction text") << QByteArray(R"({"code":"35.0"})") << N();
        QTest::newRow("Boolean") << QByteArray(R"({"code":true})") << N();
        QTest::newRow("absent") << QByteArray("{}") << N();
    }
    void sysNoticeCode() {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<qint64>, code);
        QCOMPARE(UserSysNotice::from(jsonObject(body)).code, code);
    }

    // Strings are lower-cased, numbers and Booleans become their text, objects and arrays become
    // their entry count followed by " entries", and an absent value gives an empty string.
    void sysNoticeBizTextAsTheLogShowsIt_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("text lower-cased") << QByteArray(R"({"bizdata":"DeskTop"})") << "desktop";
        QTest::newRow("number") << QByteArray(R"({"bizdata":12.5})") << "12.5";
        QTest::newRow("Boolean") << QByteArray(R"({"bizdata":false})") << "false";
        QTest::newRow("object") << QByteArray(R"({"bizdata":{"a":1,"b":2}})") << "2 entries";
        QTest::newRow("array") << QByteArray(R"({"bizdata":[1]})") << "1 entries";
        QTest::newRow("absent") << QByteArray("{}") << "";
    }
    void sysNoticeBizTextAsTheLogShowsIt() {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QCOMPARE(UserSysNotice::from(jsonObject(body)).bizText, text);
    }

    // 5000 'A's come back as 200 lower-case 'a's: the text is both lower-cased and cut to 200
    // characters, while code 35 still reads as the app-locked kind.
    void aHugeBizTextIsCut() {
        QJsonObject body{{"code", 35}, {"bizdata", QString(5000, u'A')}};
        const UserSysNotice notice = UserSysNotice::from(body);
        QCOMPARE(notice.bizText, QString(200, u'a'));
        QVERIFY(notice.is(UserSysNotice::Code::appLocked));
    }
};

QTEST_GUILESS_MAIN(TestIMNotices)
#include "test_im_notices.moc"
