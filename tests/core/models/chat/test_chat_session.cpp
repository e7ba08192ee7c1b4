#include "crypto/p2p_sm_crypto.h"
#include "models/chat/chat_session.h"
#include "json/json_text.h"
#include "settings/user_defaults.h"
#include "support/json_literals.h"
#include "support/record_describe.h"
#include "support/test_env.h"

#include <QJsonArray>
#include <QTest>

using namespace kivo;
using kivo::test::describe;
using kivo::test::jsonObject;

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {
// value() on an empty result fails the test, so pass only rows that carry a readable id.
ChatSession session(const QByteArray& json) {
    return ChatSession::from(jsonObject(json)).value();
}
} // namespace

class TestChatSession : public QObject {
    Q_OBJECT
    test::TestEnvironment m_env;

private Q_SLOTS:
    // The id is read from "id" first, then from "chatlinkid" or "sessionId", and numeric strings
    // are accepted. An unreadable "id" falls back to the next key. Zero is a valid id, but a row
    // with no id key gives no session at all.
    void parse_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chatlinkid") << QByteArray(R"({"chatlinkid":77})") << "id=77";
        QTest::newRow("sessionId text") << QByteArray(R"({"sessionId":"77"})") << "id=77";
        QTest::newRow("id first") << QByteArray(R"({"id":1,"chatlinkid":2})") << "id=1";
        QTest::newRow("unreadable id falls back")
            << QByteArray(R"({"id":"x","chatlinkid":2})") << "id=2";
        QTest::newRow("zero id") << QByteArray(R"({"id":0})") << "id=0";
        QTest::newRow("no id") << QByteArray(R"({"name":"x","bizid":3})") << "<none>";
        // Several camel-case or alternate keys map to the stored fields. When both "toUId" and
        // "touid" are present, "toUId" wins for bizid. "msgTime" wins over "t" for sendtime, and
        // "msgtype" fills ct.
        QTest::newRow("second unread key")
            << QByteArray(R"({"id":1,"notReadCount":3})") << "id=1 notreadcount=3";
        QTest::newRow("freeflag") << QByteArray(R"({"id":1,"freeflag":1})") << "id=1 msgfreeflag=1";
        QTest::newRow("msgFreeFlag")
            << QByteArray(R"({"id":1,"msgFreeFlag":"1"})") << "id=1 msgfreeflag=1";
        QTest::newRow("bizid fallbacks")
            << QByteArray(R"({"id":1,"toUId":"5","touid":6})") << "id=1 bizid=5";
        // Names are not trimmed, so whitespace-only and empty strings are kept as set values. A
        // numeric name or sendtime is stringified.
        QTest::newRow("names untrimmed")
            << QByteArray(R"({"id":1,"name":"  ","avatar":""})") << R"(id=1 name="  " avatar="")";
        QTest::newRow("numeric name") << QByteArray(R"({"id":1,"name":12})") << R"(id=1 name="12")";
        QTest::newRow("epoch sendtime") << QByteArray(R"({"id":1,"sendtime":1700000000123})")
                                        << R"(id=1 sendtime="1700000000123")";
        QTest::newRow("sendtime fallbacks")
            << QByteArray(R"({"id":1,"msgTime":"m","t":"t"})") << R"(id=1 sendtime="m")";
        QTest::newRow("msgtype") << QByteArray(R"({"id":1,"msgtype":"6"})") << "id=1 ct=6";
        QTest::newRow("plain resume")
            << QByteArray(R"({"id":1,"msgresume":"hi"})") << R"(id=1 msgresume="hi")";
        // encryptflag alone does not force decryption, so plain text stays as it is. A resume with
        // the cipher prefix that fails to decrypt becomes the encrypted-message placeholder. An
        // empty resume stays empty.
        QTest::newRow("flagged plain resume")
            << QByteArray(R"({"id":1,"msgresume":"hi","encryptflag":1})")
            << R"(id=1 msgresume="hi")";
        QTest::newRow("broken cipher resume") << QByteArray(R"({"id":1,"msgresume":"SM4v1|x|y|z"})")
                                              << R"(id=1 msgresume="[加密消息]")";
        QTest::newRow("empty resume")
            << QByteArray(R"({"id":1,"msgresume":"","encryptflag":1})") << R"(id=1 msgresume="")";
        QTest::newRow("all fields")
            << QByteArray(
                   "{\"id\":1,\"name\":\"n\",\"avatar\":\"a\",\"chatmode\":2,\"bizid\":3,"
                   "\"bizrole\":4,\"notreadcount\":5,"
                   R"("topflag":1,"msgfreeflag":0,"linkflag":6,"msgresume":"m","sendtime":"s","lastmsgid":7,)"
                   "\"lastmsguid\":8,\"ct\":1,\"toreadflag\":9,\"atreadflag\":10,\"sysflag\":0,"
                   "\"fromnick\":\"f\"}")
            << R"(id=1 name="n" avatar="a" chatmode=2 bizid=3 bizrole=4 notreadcount=5 topflag=1 msgfreeflag=0 )"
               R"(linkflag=6 msgresume="m" sendtime="s" lastmsgid=7 lastmsguid=8 ct=1 toreadflag=9 atreadflag=10 )"
               R"(sysflag=0 fromnick="f")";
        // Fields with the wrong JSON type are dropped rather than coerced, and a null resume is
        // treated as absent.
        QTest::newRow("wrong types")
            << QByteArray(R"({"id":1,"name":{},"chatmode":[2],"msgresume":null,"ct":"x"})")
            << "id=1";
    }
    void parse() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(describe(ChatSession::from(jsonObject(json))), expected);
    }

    // Real ciphertext is decrypted whether or not encryptflag is set.
    void decryptsResume() {
        const auto cipher = P2pSmCrypto::encryptText(QStringLiteral("晚上见"));
        QVERIFY(cipher);
        QJsonObject row{{"id", 1}, {"msgresume", *cipher}};
        QCOMPARE(ChatSession::from(row)->msgresume, std::optional<QString>("晚上见"));
        row.insert("encryptflag", 1);
        QCOMPARE(ChatSession::from(row)->msgresume, std::optional<QString>("晚上见"));
    }

    // An empty name falls back by chatmode: 2 gives the group label and any other mode gives the
    // private label. A whitespace-only name is returned unchanged.
    void displayName_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("group no name")
            << QByteArray(R"({"id":1,"chatmode":2,"name":""})") << "群聊";
        QTest::newRow("private no name") << QByteArray(R"({"id":1})") << "私聊";
        QTest::newRow("other mode") << QByteArray(R"({"id":1,"chatmode":3})") << "私聊";
        QTest::newRow("spaces kept") << QByteArray(R"({"id":1,"name":"  "})") << "  ";
        QTest::newRow("name") << QByteArray(R"({"id":1,"chatmode":2,"name":"Team"})") << "Team";
    }
    void displayName() {
        QFETCH(QByteArray, json);
        QTEST(session(json).displayName(), "expected");
    }

    void preview_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        // Content types 6, 16 and 88 replace the resume with a fixed label, while an unlisted code
        // such as 7 shows the resume text.
        QTest::newRow("image label")
            << QByteArray(R"({"id":1,"ct":6,"msgresume":"whatever"})") << "[图片]";
        QTest::newRow("transfer label")
            << QByteArray(R"({"id":1,"ct":16,"msgresume":"x"})") << "[转账]";
        QTest::newRow("link88 label") << QByteArray(R"({"id":1,"ct":88})") << "[链接]";
        QTest::newRow("unknown code") << QByteArray(R"({"id":1,"ct":7,"msgresume":"hi"})") << "hi";
        // After trimming, a resume of 10 or 11 digits, fullwidth digits included, shows the call
        // label. Runs of 9 or 20 digits are shown as they are.
        QTest::newRow("11 digits")
            << QByteArray(R"({"id":1,"ct":1,"msgresume":" 12345678901 "})") << "[通话]";
        QTest::newRow("9 digits") << QByteArray(R"({"id":1,"ct":1,"msgresume":"123456789"})")
                                  << "123456789";
        QTest::newRow("20 digits") << QByteArray(R"({"id":1,"msgresume":"12345678901234567890"})")
                                   << "12345678901234567890";
        QTest::newRow("fullwidth digits")
            << QByteArray(R"({"id":1,"msgresume":"１２３４５６７８９０"})") << "[通话]";
        QTest::newRow("empty") << QByteArray(R"({"id":1})") << "";
        QTest::newRow("blank") << QByteArray("{\"id\":1,\"msgresume\":\" \\n \"}") << "";
        QTest::newRow("trimmed") << QByteArray("{\"id\":1,\"msgresume\":\"  hi\\n\"}") << "hi";
        // A recognised recall phrase is replaced by a fixed text. Blank resumes give "", and other
        // text is trimmed.
        QTest::newRow("localised")
            << QByteArray(R"({"id":1,"msgresume":"đã thu hồi 1 tin nhắn"})") << "撤回了一条消息";
        QTest::newRow("private no prefix")
            << QByteArray(R"({"id":1,"chatmode":1,"fromnick":"X","msgresume":"T"})") << "T";
        // Only group rows get a prefix, built from the trimmed fromnick followed by ": ". The
        // prefix is skipped when the resume already starts with "nick:", is wrapped in quotes,
        // contains ": ", comes from a system row, or has no usable nick. A localised phrase still
        // gets the prefix.
        QTest::newRow("group prefix")
            << QByteArray(R"({"id":1,"chatmode":2,"fromnick":" X ","msgresume":"T"})") << "X: T";
        QTest::newRow("group already prefixed")
            << QByteArray(R"({"id":1,"chatmode":2,"fromnick":"X","msgresume":"X:T"})") << "X:T";
        QTest::newRow("group quoted")
            << QByteArray(
                   "{\"id\":1,\"chatmode\":2,\"fromnick\":\"X\",\"msgresume\":\"\\\"T\\\"\"}")
            << "\"T\"";
        QTest::newRow("group colon space")
            << QByteArray(R"({"id":1,"chatmode":2,"fromnick":"X","msgresume":"a: b"})") << "a: b";
        QTest::newRow("group system")
            << QByteArray(R"({"id":1,"chatmode":2,"sysflag":1,"fromnick":"X","msgresume":"T"})")
            << "T";
        QTest::newRow("group no nick")
            << QByteArray(R"({"id":1,"chatmode":2,"msgresume":"T"})") << "T";
        QTest::newRow("group blank nick")
            << QByteArray(R"({"id":1,"chatmode":2,"fromnick":"  ","msgresume":"T"})") << "T";
        QTest::newRow("group localised with prefix")
            << QByteArray(
                   R"({"id":1,"chatmode":2,"fromnick":"X","msgresume":"đã thu hồi 1 tin nhắn"})")
            << "X: 撤回了一条消息";
    }
    void preview() {
        QFETCH(QByteArray, json);
        QTEST(session(json).previewText(), "expected");
    }

    void previewBoundsLongCombiningRuns() {
        // Megabytes of combining marks (two classes, so canonical ordering
        // has work to do) after a phrase the preview localises.
        QString marks;
        // One million two-mark pairs need two million UTF-16 units, reserved up front.
        marks.reserve(2'000'000);
        for (int i = 0; i < 1'000'000; ++i)
            marks += QStringLiteral("\u0301\u0316");
        ChatSession s;
        s.id = 1;
        s.msgresume = QStringLiteral("đã thu hồi 1 tin nhắn ") + marks;
        const QString preview = s.previewText();
        QVERIFY(preview.startsWith(QStringLiteral("撤回了一条消息")));
        // The preview is capped at 1024 UTF-16 units even for megabytes of input.
        QVERIFY(preview.size() <= 1024);

        // A long ordinary text keeps its first line's worth, pairs unbroken.
        s.msgresume = QString(1023, u'x') + QStringLiteral("😀") + QString(5000, u'y');
        // The emoji is a surrogate pair at units 1023 and 1024, and keeping it would give 1025
        // units. The cut therefore falls before it, leaving 1023 units, rather than splitting the
        // pair.
        QCOMPARE(s.previewText(), QString(1023, u'x'));
        s.msgresume = QString(1024, u'z');
        // Text of exactly 1024 units is kept whole.
        QCOMPARE(s.previewText(), QString(1024, u'z'));
    }

    // Only the twelve listed keys are written, and the id is stored as "chatlinkid". The keys come
    // back sorted from QJsonObject, so this list must stay in alphabetical order.
    void cacheDictWritesOnlyCachedFields() {
        const ChatSession s = session(
            "{\"id\":1,\"name\":\"n\",\"avatar\":\"a\",\"chatmode\":2,\"bizid\":3,\"bizrole\":4,"
            "\"notreadcount\":5,"
            R"("topflag":1,"msgfreeflag":0,"linkflag":6,"msgresume":"m","sendtime":"s","lastmsgid":7,)"
            "\"lastmsguid\":8,\"ct\":1,\"toreadflag\":9,\"atreadflag\":10,\"sysflag\":0,"
            "\"fromnick\":\"f\"}");
        const QJsonObject dict = s.cacheDict();
        QCOMPARE(dict.keys(), (QStringList{"avatar", "bizid", "chatlinkid", "chatmode", "ct",
                                           "lastmsgid", "msgfreeflag", "msgresume", "name",
                                           "notreadcount", "sendtime", "topflag"}));
        QCOMPARE(session(R"({"sessionId":9})").cacheDict(), (QJsonObject{{"chatlinkid", 9}}));
    }

    // The store keeps the list as one compact JSON array of cacheDicts under
    // "kivo.sessionCache.v1" and reads it back through from.
    void cacheRoundTrip() {
        // The ciphertext checks that a decrypted resume is what goes into the cache and what comes
        // back out of it.
        const auto cipher = P2pSmCrypto::encryptText(QStringLiteral("密文预览"));
        QVERIFY(cipher);
        QList<ChatSession> sessions;
        // The rows cover edge cases: the qint64 maximum id and minimum bizid, and a lastmsgid of
        // 2^53+1 that a double cannot hold exactly. They also cover an empty name, a padded
        // resume, a text sendtime, a numeric sendtime, and a placeholder resume with a sender and
        // sysflag.
        sessions
            << session(
                   "{\"id\":9223372036854775807,\"name\":\"\",\"avatar\":\"/a/"
                   "b.png\",\"chatmode\":2,"
                   R"("bizid":-9223372036854775808,"notreadcount":0,"topflag":1,"msgfreeflag":1,)"
                   "\"msgresume\":\"  spaced  \",\"sendtime\":\"2024-01-02 "
                   "03:04:05\",\"lastmsgid\":9007199254740993,\"ct\":6}")
            << session(R"({"chatlinkid":2,"sendtime":1700000000123})")
            << *ChatSession::from(
                   QJsonObject{{"id", 3}, {"msgresume", *cipher}, {"encryptflag", 1}})
            << session(
                   R"({"id":4,"msgresume":"[加密消息]","fromnick":"X","sysflag":1,"bizrole":2})");
        QCOMPARE(sessions[2].msgresume, std::optional<QString>("密文预览"));

        QJsonArray array;
        for (const ChatSession& s : sessions)
            array.append(s.cacheDict());
        // The array is stored as JSON text and synced, so the reload below reads from the file
        // rather than from memory.
        const QString key = QString::fromLatin1(ChatSession::kCacheKey);
        UserDefaults::setValue(key, writeJsonText(array));
        UserDefaults::sync();
        // Read it back from disk through a fresh store.
        const QString file = UserDefaults::filePath();
        m_env.resetDefaults();
        // This confirms that the fresh store starts without the key, so any value read next can
        // only come from reopening the file.
        QVERIFY(!UserDefaults::contains(key));
        UserDefaults::useFile(file);
        const auto restoredArray = parseJsonText(UserDefaults::stringValue(key).toUtf8());
        QVERIFY(restoredArray && restoredArray->isArray());

        QList<ChatSession> restored;
        // Rows that fail to parse are skipped, so the size check below catches any that were lost.
        for (const QJsonValue& row : restoredArray->toArray())
            if (auto s = ChatSession::from(row.toObject())) restored << *s;
        QCOMPARE(restored.size(), sessions.size());
        for (qsizetype i = 0; i < sessions.size(); ++i) {
            ChatSession expected = sessions[i];
            // Not cached: these come back with the next server refresh.
            expected.bizrole.reset();
            expected.linkflag.reset();
            expected.lastmsguid.reset();
            expected.toreadflag.reset();
            expected.atreadflag.reset();
            expected.sysflag.reset();
            expected.fromnick.reset();
            // Comparing the describe strings first gives a readable diff on failure before the
            // full memberwise comparison.
            QCOMPARE(describe(restored[i]), describe(expected));
            QCOMPARE(restored[i], expected);
        }
        // A restored group row has no sender, so no prefix until refreshed.
        QCOMPARE(restored[3].previewText(), QStringLiteral("[加密消息]"));
    }

    // Copies must compare equal with equal hashes, and changing the unread count alone must break
    // equality.
    void equality() {
        const ChatSession a = session(R"({"id":1,"notreadcount":1})");
        ChatSession b = a;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        b.notreadcount = 2;
        QVERIFY(a != b);
    }
};

QTEST_GUILESS_MAIN(TestChatSession)
#include "test_chat_session.moc"
