/*
 * Checks the user-level records parsed from server JSON. User::decode is strict about types and
 * reports the failing field through an error string. UserSettings::from is lenient and resolves
 * each switch from several keys and from an extData object. ExtFlag::isOn and LoginDevice::from
 * are checked as well. The settings switches are reached by name through a static table of
 * getters, so one data-driven slot can test any of them.
 */
#include "models/contacts/ext_flag.h"
#include "models/contacts/login_device.h"
#include "models/contacts/user.h"
#include "models/contacts/user_settings.h"
#include "support/json_literals.h"
#include "support/optional_columns.h"

#include <QTest>

#include <functional>

using namespace kivo;
using kivo::test::jsonObject;
using kivo::test::Text;

namespace {
// Maps a column name to a getter for one UserSettings flag; the function-local static is built
// once on first use, and settingsDefaults walks it so each flag listed is checked.
const QMap<QString, std::function<bool(const UserSettings&)>>& switches() {
    static const QMap<QString, std::function<bool(const UserSettings&)>> map{
        {"remindOn", [](const UserSettings& s) { return s.remindOn; }},
        {"friendVerifyOn", [](const UserSettings& s) { return s.friendVerifyOn; }},
        {"searchableOn", [](const UserSettings& s) { return s.searchableOn; }},
        {"uidFind", [](const UserSettings& s) { return s.uidFind; }},
        {"phoneFind", [](const UserSettings& s) { return s.phoneFind; }},
        {"emailFind", [](const UserSettings& s) { return s.emailFind; }},
        {"loginNameFind", [](const UserSettings& s) { return s.loginNameFind; }},
        {"groupAdd", [](const UserSettings& s) { return s.groupAdd; }},
        {"qrcodeAdd", [](const UserSettings& s) { return s.qrcodeAdd; }},
        {"cardAdd", [](const UserSettings& s) { return s.cardAdd; }},
        {"enterToSend", [](const UserSettings& s) { return s.enterToSend; }},
        {"autoDownload", [](const UserSettings& s) { return s.autoDownload; }},
        {"keepOriginMedia", [](const UserSettings& s) { return s.keepOriginMedia; }},
    };
    return map;
}
} // namespace

class TestUserRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The id comes from "id", else "userId" (a null "id" passes on), and must be a whole number:
    // 7.0 is accepted, 7.5 and "7" are rejected. Any typed field with the wrong type fails the
    // whole record and names that field in quotes in the error. Null fields are skipped.
    void userDecode_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("error"); // empty: decodes
        QTest::newRow("id before userId")
            << QByteArray(R"({"id":7,"userId":9})") << qint64(7) << "";
        QTest::newRow("null id passes to userId")
            << QByteArray(R"({"id":null,"userId":9})") << qint64(9) << "";
        QTest::newRow("whole double id") << QByteArray(R"({"id":7.0})") << qint64(7) << "";
        QTest::newRow("no id") << QByteArray(R"({"nick":"a"})") << qint64(0) << "missing id";
        QTest::newRow("both null")
            << QByteArray(R"({"id":null,"userId":null})") << qint64(0) << "missing id";
        QTest::newRow("id as text") << QByteArray(R"({"id":"7"})") << qint64(0) << "\"id\"";
        QTest::newRow("fractional id") << QByteArray(R"({"id":7.5})") << qint64(0) << "\"id\"";
        QTest::newRow("searchflag as text")
            << QByteArray(R"({"id":1,"searchflag":"1"})") << qint64(0) << "\"searchflag\"";
        QTest::newRow("nick as number")
            << QByteArray(R"({"id":1,"nick":5})") << qint64(0) << "\"nick\"";
        QTest::newRow("role as text")
            << QByteArray(R"({"id":1,"roles":[1,"2"]})") << qint64(0) << "\"roles\"";
        QTest::newRow("roles not a list")
            << QByteArray(R"({"id":1,"roles":{}})") << qint64(0) << "\"roles\"";
        QTest::newRow("null fields skipped")
            << QByteArray(R"({"id":1,"nick":null,"roles":null,"phonebindflag":null})") << qint64(1)
            << "";
    }
    void userDecode() {
        QFETCH(QByteArray, json);
        QFETCH(qint64, id);
        QFETCH(QString, error);
        QString got;
        // decode writes its failure message into got; QVERIFY2 prints it, so a row that fails
        // unexpectedly shows why.
        const auto user = User::decode(jsonObject(json), &got);
        if (!error.isEmpty()) {
            QVERIFY(!user);
            QVERIFY2(got.contains(error), qPrintable(got));
            return;
        }
        QVERIFY2(user, qPrintable(got));
        QCOMPARE(user->id, id);
    }

    // Non-object values, null included, decode to nothing; the error pointer may be left out.
    void userDecodeNotAnObject() {
        QVERIFY(!User::decode(QJsonValue(5)));
        QVERIFY(!User::decode(QJsonValue(QJsonValue::Null)));
    }

    // A record with every field set, id given as "userId" and an empty loginname kept as "", must
    // survive toJson then decode unchanged, hash included.
    void userRoundTrip() {
        const auto user = User::decode(jsonObject(R"({"userId":3,"nick":"n","loginname":"",
            "avatar":"/a","avatarbig":"/b","sign":"s","province":"p","city":"c","county":"x",
            "phone":"1","email":"e@x","roles":[2,5],"searchflag":1,"fdvalidtype":0,
            "phonebindflag":1})"));
        QVERIFY(user);
        QCOMPARE(user->roles, (std::optional<QList<qint64>>(QList<qint64>{2, 5})));
        QCOMPARE(user->loginname, Text(""));
        const QJsonObject written = user->toJson();
        // toJson writes the id under "id" even when it came from "userId". It writes one member
        // per present field: 15 for this record and only "id" for a bare one.
        QVERIFY(!written.contains(u"userId"));
        QCOMPARE(written.value(u"id").toInteger(), 3);
        QCOMPARE(written.size(), 15);
        QCOMPARE(User::decode(written), user);
        QCOMPARE(qHash(*User::decode(written)), qHash(*user));

        const QJsonObject bare = User::decode(jsonObject(R"({"id":4})"))->toJson();
        QCOMPARE(bare.keys(), QStringList{"id"});
    }

    // displayName uses a non-empty nick, then loginname; the id label appears only when loginname
    // is absent, so an empty loginname gives an empty name.
    void userDisplayName_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::newRow("nick") << QByteArray(R"({"id":1,"nick":"N","loginname":"L"})") << "N";
        QTest::newRow("empty nick shows login name")
            << QByteArray(R"({"id":1,"nick":"","loginname":"L"})") << "L";
        QTest::newRow("neither") << QByteArray(R"({"id":42})") << u"用户42"_qs;
        QTest::newRow("empty nick and login name")
            << QByteArray(R"({"id":1,"nick":"","loginname":""})") << "";
    }
    void userDisplayName() {
        QFETCH(QByteArray, json);
        QTEST(User::decode(jsonObject(json))->displayName(), "name");
    }

    // An empty object gives default-constructed settings: empty texts, an absent avatar, and every
    // switch in the table on except keepOriginMedia.
    void settingsDefaults() {
        const UserSettings s = UserSettings::from({});
        QCOMPARE(s, UserSettings());
        QCOMPARE(s.nick, QString());
        QCOMPARE(s.email, QString());
        QCOMPARE(s.patSuffix, QString());
        QCOMPARE(s.avatar, Text());
        for (auto it = switches().begin(); it != switches().end(); ++it)
            QCOMPARE(it.value()(s), it.key() != u"keepOriginMedia");
    }

    // Remind reads "msgremindflag" before "remindflag", and the first key that reads as a number
    // decides; 2, as number or text, turns remind off. A value that does not read as a number
    // leaves a switch on, as for "fdvalidtype", while "searchflag" 0 turns search off.
    void settingsSwitch_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("on");
        QTest::newRow("first remind key that reads wins")
            << QByteArray(R"({"msgremindflag":2,"remindflag":1})") << "remindOn" << false;
        QTest::newRow("unreadable remind key passes on")
            << QByteArray(R"({"msgremindflag":"x","remindflag":1})") << "remindOn" << true;
        QTest::newRow("remindflag off")
            << QByteArray(R"({"remindflag":"2"})") << "remindOn" << false;
        QTest::newRow("verify off")
            << QByteArray(R"({"fdvalidtype":2})") << "friendVerifyOn" << false;
        QTest::newRow("verify unreadable is on")
            << QByteArray(R"({"fdvalidtype":"abc"})") << "friendVerifyOn" << true;
        QTest::newRow("search off") << QByteArray(R"({"searchflag":0})") << "searchableOn" << false;
        // The Find and Add switches look in extData before the top-level key. A blank value falls
        // through, blank everywhere means on, and a non-object extData is ignored.
        QTest::newRow("extData wins")
            << QByteArray(R"({"extData":{"uidFind":"0"},"uidFind":"1"})") << "uidFind" << false;
        QTest::newRow("blank extData value falls through")
            << QByteArray(R"({"extData":{"uidFind":""},"uidFind":"0"})") << "uidFind" << false;
        QTest::newRow("blank everywhere is on")
            << QByteArray(R"({"extData":{"uidFind":" "}})") << "uidFind" << true;
        QTest::newRow("extData not an object")
            << QByteArray(R"({"extData":[{"phoneFind":"1"}],"phoneFind":"0"})") << "phoneFind"
            << false;
        // Text values follow ExtFlag: "true" and "1" are on, while "false" and "TRUE" are off;
        // JSON true is on and number 0 is off.
        QTest::newRow("text false is off")
            << QByteArray(R"({"emailFind":"false"})") << "emailFind" << false;
        QTest::newRow("text true is on")
            << QByteArray(R"({"loginNameFind":"true"})") << "loginNameFind" << true;
        QTest::newRow("capital TRUE is off")
            << QByteArray(R"({"cardAdd":"TRUE"})") << "cardAdd" << false;
        QTest::newRow("JSON true is on")
            << QByteArray(R"({"extData":{"groupAdd":true}})") << "groupAdd" << true;
        QTest::newRow("number 0 is off")
            << QByteArray(R"({"qrcodeAdd":0})") << "qrcodeAdd" << false;
        // keepOriginMedia defaults to off, yet a null "keeporiginmediaflag" reads as on; 2 turns
        // it off and text "1" turns it on.
        QTest::newRow("keep-origin null is on")
            << QByteArray(R"({"keeporiginmediaflag":null})") << "keepOriginMedia" << true;
        QTest::newRow("keep-origin 2 is off")
            << QByteArray(R"({"keeporiginmediaflag":2})") << "keepOriginMedia" << false;
        QTest::newRow("keep-origin text 1")
            << QByteArray(R"({"keeporiginmediaflag":"1"})") << "keepOriginMedia" << true;
        QTest::newRow("enter-to-send 2 is off")
            << QByteArray(R"({"entertosendflag":2})") << "enterToSend" << false;
        QTest::newRow("enter-to-send unreadable is on")
            << QByteArray(R"({"entertosendflag":"abc"})") << "enterToSend" << true;
        QTest::newRow("auto-download 0 is off")
            << QByteArray(R"({"autodownloadotherflag":0})") << "autoDownload" << false;
    }
    void settingsSwitch() {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QVERIFY(switches().contains(field));
        QTEST(switches().value(field)(UserSettings::from(jsonObject(json))), "on");
    }

    // email is trimmed and read from "email" only. patSuffix is trimmed and searched in order:
    // extData "pat_suffix", top "pat_suffix", extData "patSuffix", then top "patSuffix", a blank
    // value passing on.
    void settingsTexts_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("patSuffix");
        QTest::newRow("email trimmed") << QByteArray(R"({"email":"  a@b.c \n"})") << "a@b.c"
                                       << "";
        // The password change sends its protected form under "emailpwd": it
        // must never surface as the address.
        QTest::newRow("emailpwd is not an address")
            << QByteArray(R"({"emailpwd":"U2FsdGVk"})") << ""
            << "";
        QTest::newRow("blank email, emailpwd present")
            << QByteArray(R"({"email":" ","emailpwd":"U2FsdGVk"})") << ""
            << "";
        QTest::newRow("snake suffix in extData first")
            << QByteArray(
                   R"({"extData":{"pat_suffix":"a","patSuffix":"c"},"pat_suffix":"b","patSuffix":"d"})")
            << ""
            << "a";
        QTest::newRow("snake suffix at top before camel in extData")
            << QByteArray(R"({"extData":{"patSuffix":"c"},"pat_suffix":"b","patSuffix":"d"})") << ""
            << "b";
        QTest::newRow("camel suffix in extData")
            << QByteArray(R"({"extData":{"pat_suffix":" ","patSuffix":"c"},"patSuffix":"d"})") << ""
            << "c";
        QTest::newRow("camel suffix at top") << QByteArray(R"({"patSuffix":" d "})") << ""
                                             << "d";
    }
    void settingsTexts() {
        QFETCH(QByteArray, json);
        const UserSettings s = UserSettings::from(jsonObject(json));
        QTEST(s.email, "email");
        QTEST(s.patSuffix, "patSuffix");
    }

    // Profile texts accept JSON numbers, so 12 becomes "12", and are trimmed; a blank avatar
    // becomes absent rather than empty.
    void settingsProfileTexts() {
        const UserSettings s = UserSettings::from(
            jsonObject(R"({"nick":12,"sign":" s ","loginname":"l","phone":138,"avatar":" "})"));
        QCOMPARE(s.nick, u"12"_qs);
        QCOMPARE(s.sign, u"s"_qs);
        QCOMPARE(s.loginname, u"l"_qs);
        QCOMPARE(s.phone, u"138"_qs);
        QCOMPARE(s.avatar, Text());
        QCOMPARE(UserSettings::from(jsonObject(R"({"avatar":"/x.png"})")).avatar, Text("/x.png"));
    }

    // isOn treats absent and empty as on and exact "1" or "true" as on; a different case, padding,
    // "0", "2" and "false" are off.
    void extFlag_data() {
        QTest::addColumn<Text>("text");
        QTest::addColumn<bool>("on");
        QTest::newRow("absent") << Text() << true;
        QTest::newRow("empty") << Text("") << true;
        QTest::newRow("1") << Text("1") << true;
        QTest::newRow("true") << Text("true") << true;
        QTest::newRow("0") << Text("0") << false;
        QTest::newRow("2") << Text("2") << false;
        QTest::newRow("false") << Text("false") << false;
        QTest::newRow("True") << Text("True") << false;
        QTest::newRow("padded 1") << Text(" 1") << false;
    }
    void extFlag() {
        QFETCH(Text, text);
        QTEST(ExtFlag::isOn(text), "on");
    }

    // The session id comes from "sessionid", then "sessionId", an empty value passing on, and
    // numbers are read as text. With no id left, or a blank one, there is no device.
    void loginDevice_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Text>("sessionId"); // absent: no device
        QTest::addColumn<bool>("current");
        QTest::addColumn<Text>("time");
        QTest::newRow("empty sessionid passes on")
            << QByteArray(R"({"sessionid":"","sessionId":"abc"})") << Text("abc") << false
            << Text();
        QTest::newRow("no session id")
            << QByteArray(R"({"ip":"1.2.3.4","current":true})") << Text() << false << Text();
        QTest::newRow("blank session id")
            << QByteArray(R"({"sessionid":"  "})") << Text() << false << Text();
        QTest::newRow("numeric session id")
            << QByteArray(R"({"sessionid":77})") << Text("77") << false << Text();
        QTest::newRow("current true")
            << QByteArray(R"({"sessionid":"s","current":true})") << Text("s") << true << Text();
        // A Boolean "current" decides alone; otherwise a Boolean "isCurrent" is used. "current"
        // given as 1 or "1" also marks the device current, while a numeric "isCurrent" is not
        // read.
        QTest::newRow("Boolean current decides")
            << QByteArray(R"({"sessionid":"s","current":false,"isCurrent":true})") << Text("s")
            << false << Text();
        QTest::newRow("isCurrent when current is not Boolean")
            << QByteArray(R"({"sessionid":"s","current":"0","isCurrent":true})") << Text("s")
            << true << Text();
        QTest::newRow("current 1 as number")
            << QByteArray(R"({"sessionid":"s","current":1})") << Text("s") << true << Text();
        QTest::newRow("current 1 as text")
            << QByteArray(R"({"sessionid":"s","current":"1"})") << Text("s") << true << Text();
        QTest::newRow("numeric isCurrent is not read")
            << QByteArray(R"({"sessionid":"s","isCurrent":1})") << Text("s") << false << Text();
        // time comes from "time", then "createtime", then "logintime"; a present null "time" still
        // ends the search, and a numeric time becomes its digits as text.
        QTest::newRow("time first")
            << QByteArray(R"({"sessionid":"s","time":"t1","createtime":"t2"})") << Text("s")
            << false << Text("t1");
        QTest::newRow("present null time decides")
            << QByteArray(R"({"sessionid":"s","time":null,"createtime":"t2"})") << Text("s")
            << false << Text();
        QTest::newRow("createtime") << QByteArray(R"({"sessionid":"s","createtime":1700000000000})")
                                    << Text("s") << false << Text("1700000000000");
        QTest::newRow("logintime") << QByteArray(R"({"sessionid":"s","logintime":"t3"})")
                                   << Text("s") << false << Text("t3");
    }
    void loginDevice() {
        QFETCH(QByteArray, json);
        QFETCH(Text, sessionId);
        const auto d = LoginDevice::from(jsonObject(json));
        if (!sessionId) {
            QVERIFY(!d);
            return;
        }
        QVERIFY(d);
        QCOMPARE(d->sessionId, *sessionId);
        // id() returns the session id, so the two must match.
        QCOMPARE(d->id(), *sessionId);
        QTEST(d->isCurrent, "current");
        QTEST(d->time, "time");
    }

    // A non-numeric "devicetype" does not stop "deviceType" from supplying 3, and deviceInfo is
    // trimmed. Changing only isCurrent must change the hash, so it is part of the hashed state.
    void loginDeviceDetails() {
        const auto d =
            LoginDevice::from(jsonObject(R"({"sessionId":"s","devicetype":"x","deviceType":"3",
            "deviceinfo":" Linux ","displayLabel":"desk","ip":"10.0.0.1"})"));
        QVERIFY(d);
        QCOMPARE(d->deviceType, std::optional<qint64>(3));
        QCOMPARE(d->deviceInfo, Text("Linux"));
        QCOMPARE(d->displayLabel, Text("desk"));
        QCOMPARE(d->ip, Text("10.0.0.1"));
        auto other = *d;
        other.isCurrent = true;
        QVERIFY(qHash(other) != qHash(*d));
    }
};

QTEST_GUILESS_MAIN(TestUserRecords)
#include "test_user_records.moc"
