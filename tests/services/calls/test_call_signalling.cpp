/*
 * Table-driven checks of the call signalling helpers, with no server or clock. They cover the JSON
 * bodies built for the numbered signalling messages (800 to 814), and the lenient readers that
 * take a call id, an invitation, a reply result, a session description or a candidate out of
 * loosely typed JSON. They also cover the log text that shows session descriptions and candidates
 * only by their shape. Each test is a pure function check, so the tests share no state and may run
 * in any order. Bodies are compared as bytes after writeJson, so the expected texts also fix key
 * order, which is sorted because QJsonObject keeps its keys sorted.
 */
#include "json/json_text.h"
#include "services/calls/call_invitation.h"
#include "services/calls/call_log_text.h"
#include "services/calls/call_signalling.h"
#include "support/json_literals.h"

#include <QTest>

using namespace kivo;
using kivo::test::jsonObject;
using kivo::test::jsonValue;

namespace {
// Serialises with the program's writeJson, so each row compares exact bytes, key order and number
// format included.
QByteArray text(const QJsonObject& object) {
    return writeJson(object);
}
} // namespace

class TestCallSignalling : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void builders_data() {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QByteArray>("expected");
        const QJsonObject sdp = jsonObject(R"({"type":"offer","sdp":"v=0"})");
        const QJsonObject candidate = jsonObject(R"({"candidate":"c","sdpMid":"0"})");
        // startBody writes the user id as text, so 123 becomes "123", and maps video to type 2 and
        // audio to type 1.
        QTest::newRow("800 video, id as text") << CallSignalling::startBody(123, CallType::video)
                                               << QByteArray(R"({"touid":"123","type":2})");
        QTest::newRow("800 audio") << CallSignalling::startBody(9, CallType::audio)
                                   << QByteArray(R"({"touid":"9","type":1})");
        // replyBody gives result 1 with an empty reason to accept, and result 2 with the fixed
        // reason 拒绝 to refuse.
        QTest::newRow("802 accept") << CallSignalling::replyBody(QStringLiteral("42"), true)
                                    << QByteArray(R"({"id":"42","reason":"","result":1})");
        QTest::newRow("802 refuse") << CallSignalling::replyBody(QStringLiteral("42"), false)
                                    << QByteArray(R"({"id":"42","reason":"拒绝","result":2})");
        // The sdp object is nested whole under the sdp key, next to the id.
        QTest::newRow("804") << CallSignalling::sdpBody(QStringLiteral("7"), sdp)
                             << QByteArray(R"({"id":"7","sdp":{"sdp":"v=0","type":"offer"}})");
        QTest::newRow("808 candidate")
            << CallSignalling::iceBody(QStringLiteral("7"), candidate)
            << QByteArray(R"({"candidate":{"candidate":"c","sdpMid":"0"},"id":"7"})");
        // With no candidate, the ice body carries only the id; no candidate key, not even a null
        // one.
        QTest::newRow("808 end of gathering")
            << CallSignalling::iceBody(QStringLiteral("7"), std::nullopt)
            << QByteArray(R"({"id":"7"})");
        QTest::newRow("812 with id")
            << CallSignalling::hangupBody(QStringLiteral("7")) << QByteArray(R"({"id":"7"})");
        // Without a call id, the hangup body is empty rather than holding a null id.
        QTest::newRow("812 before any id")
            << CallSignalling::hangupBody(std::nullopt) << QByteArray("{}");
        // A media failure is a hangup body with hanguptype 5, with or without an id.
        QTest::newRow("812 media failure") << CallSignalling::mediaFailureBody(QStringLiteral("7"))
                                           << QByteArray(R"({"hanguptype":5,"id":"7"})");
        QTest::newRow("812 media failure before any id")
            << CallSignalling::mediaFailureBody(std::nullopt) << QByteArray(R"({"hanguptype":5})");
        // The cancel body carries nothing at all, not even an id.
        QTest::newRow("814") << CallSignalling::cancelBody() << QByteArray("{}");
    }
    void builders() {
        QFETCH(QJsonObject, body);
        QFETCH(QByteArray, expected);
        QCOMPARE(text(body), expected);
    }

    // callId accepts text, which is trimmed and counts as no id when blank, or a number printed as
    // is (4.5 stays 4.5). Booleans, null and objects give no id.
    void callIdRule_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected"); // "<none>" for no id
        QTest::newRow("text") << QByteArray(R"("c-1")") << QStringLiteral("c-1");
        // The JSON here is a string holding a space, a newline, 42, a tab and a space; trimming
        // leaves 42.
        QTest::newRow("text trimmed") << QByteArray("\" \\n 42\\t \"") << QStringLiteral("42");
        QTest::newRow("blank text") << QByteArray(R"("  ")") << QStringLiteral("<none>");
        QTest::newRow("number") << QByteArray("42") << QStringLiteral("42");
        QTest::newRow("fraction") << QByteArray("4.5") << QStringLiteral("4.5");
        QTest::newRow("boolean") << QByteArray("true") << QStringLiteral("<none>");
        QTest::newRow("null") << QByteArray("null") << QStringLiteral("<none>");
        QTest::newRow("object") << QByteArray(R"({"id":1})") << QStringLiteral("<none>");
    }
    void callIdRule() {
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        QCOMPARE(CallSignalling::callId(jsonValue(value)).value_or(QStringLiteral("<none>")),
                 expected);
    }

    // The caller uid comes from fromuid as a number or numeric text, and falls back to from only
    // when fromuid cannot be read. The nick comes from fromnick, then nick, then 来电. Type 2, as a
    // number or text, is video; any other type, or none, is audio. The call id comes from id, and
    // from callId when id is blank.
    void invitation_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("uid");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("callId");
        QTest::newRow("full") << QByteArray(R"({"fromuid":5,"fromnick":"Ann","type":2,"id":"c9"})")
                              << true << qint64(5) << QStringLiteral("Ann") << 2
                              << QStringLiteral("c9");
        QTest::newRow("uid as text, nick fallback")
            << QByteArray(R"({"fromuid":"77","nick":"Bo"})") << true << qint64(77)
            << QStringLiteral("Bo") << 1 << QStringLiteral("<none>");
        QTest::newRow("from when fromuid is unreadable")
            << QByteArray(R"({"fromuid":"x","from":55})") << true << qint64(55)
            << QStringLiteral("来电") << 1 << QStringLiteral("<none>");
        // The text "0" reads as uid 0. That makes the invitation invalid; it does not fall back to
        // from's 55.
        QTest::newRow("fromuid text 0 does not fall back to from")
            << QByteArray(R"({"fromuid":"0","from":55})") << false << qint64(0) << QString() << 0
            << QString();
        QTest::newRow("no caller")
            << QByteArray(R"({"type":2})") << false << qint64(0) << QString() << 0 << QString();
        // The blank id counts as none, so callId's number 42 is used, rendered as the text 42.
        QTest::newRow("blank id falls back to callId")
            << QByteArray(R"({"from":3,"id":"  ","callId":42})") << true << qint64(3)
            << QStringLiteral("来电") << 1 << QStringLiteral("42");
        QTest::newRow("nick that is no text")
            << QByteArray(R"({"fromuid":3,"fromnick":12,"type":"2"})") << true << qint64(3)
            << QStringLiteral("来电") << 2 << QStringLiteral("<none>");
        QTest::newRow("other type is audio")
            << QByteArray(R"({"fromuid":3,"type":7})") << true << qint64(3)
            << QStringLiteral("来电") << 1 << QStringLiteral("<none>");
    }
    void invitation() {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        const auto invitation = CallInvitation::from(jsonObject(body));
        QCOMPARE(invitation.has_value(), valid);
        // Invalid rows carry placeholder values, so the remaining columns are fetched only for
        // valid ones.
        if (!valid) return;
        QFETCH(qint64, uid);
        QFETCH(QString, nick);
        QFETCH(int, type);
        QFETCH(QString, callId);
        QCOMPARE(invitation->caller.uid, uid);
        QCOMPARE(invitation->caller.nick, nick);
        QCOMPARE(static_cast<int>(invitation->type), type);
        QCOMPARE(invitation->callId.value_or(QStringLiteral("<none>")), callId);
    }

    // The avatar is taken from avatar text; a fromavatar that is a number gives no avatar.
    void invitationAvatar() {
        const auto withAvatar =
            CallInvitation::from(jsonObject(R"({"fromuid":1,"avatar":"/a.png"})"));
        QCOMPARE(withAvatar->caller.avatar, std::optional<QString>(QStringLiteral("/a.png")));
        const auto without = CallInvitation::from(jsonObject(R"({"fromuid":1,"fromavatar":3})"));
        QVERIFY(!without->caller.avatar);
    }

    // replyAccepted takes true, the text "1" or the number 1 as acceptance; anything else, or a
    // missing result, is a refusal. replyReason falls back to 对方已拒绝 when reason is absent or
    // empty, even for accepted replies.
    void replyResult_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("reason");
        QTest::newRow("true") << QByteArray(R"({"result":true})") << true
                              << QStringLiteral("对方已拒绝");
        QTest::newRow("text 1") << QByteArray(R"({"result":"1"})") << true
                                << QStringLiteral("对方已拒绝");
        QTest::newRow("number 1") << QByteArray(R"({"result":1})") << true
                                  << QStringLiteral("对方已拒绝");
        QTest::newRow("number 2 with reason")
            << QByteArray(R"({"result":2,"reason":"忙"})") << false << QStringLiteral("忙");
        QTest::newRow("empty reason")
            << QByteArray(R"({"result":2,"reason":""})") << false << QStringLiteral("对方已拒绝");
        QTest::newRow("false") << QByteArray(R"({"result":false})") << false
                               << QStringLiteral("对方已拒绝");
        QTest::newRow("missing") << QByteArray("{}") << false << QStringLiteral("对方已拒绝");
    }
    void replyResult() {
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        QFETCH(QString, reason);
        QCOMPARE(CallSignalling::replyAccepted(jsonObject(body)), accepted);
        QCOMPARE(CallSignalling::replyReason(jsonObject(body)), reason);
    }

    // sdpObject takes an object, or text that parses to one, and requires both a type and an sdp;
    // plain text and numbers give nothing.
    void sdpRule_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("object") << QByteArray(R"({"type":"offer","sdp":"v=0"})") << true;
        // The bytes are a JSON string whose content is the object's JSON text, so it has to be
        // parsed twice.
        QTest::newRow("text holding the object")
            << QByteArray("\"{\\\"type\\\":\\\"offer\\\",\\\"sdp\\\":\\\"v=0\\\"}\"") << true;
        QTest::newRow("object without type") << QByteArray(R"({"sdp":"v=0"})") << false;
        QTest::newRow("text without sdp")
            << QByteArray("\"{\\\"type\\\":\\\"offer\\\"}\"") << false;
        QTest::newRow("plain text") << QByteArray(R"("v=0")") << false;
        QTest::newRow("number") << QByteArray("3") << false;
    }
    void sdpRule() {
        QFETCH(QByteArray, value);
        QFETCH(bool, valid);
        const auto sdp = CallSignalling::sdpObject(jsonValue(value));
        QCOMPARE(sdp.has_value(), valid);
        if (valid) QCOMPARE(sdp->value(QStringLiteral("sdp")).toString(), QStringLiteral("v=0"));
    }

    // candidateObject is looser than sdpObject: any object passes with no field checks, as does
    // text that parses to an object.
    void candidateRule_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("object") << QByteArray(R"({"candidate":"c"})") << true;
        QTest::newRow("any object") << QByteArray("{}") << true;
        QTest::newRow("text holding an object")
            << QByteArray("\"{\\\"candidate\\\":\\\"c\\\"}\"") << true;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("text of no object") << QByteArray(R"("candidate:1")") << false;
        QTest::newRow("array") << QByteArray("[]") << false;
    }
    void candidateRule() {
        QFETCH(QByteArray, value);
        QFETCH(bool, valid);
        QCOMPARE(CallSignalling::candidateObject(jsonValue(value)).has_value(), valid);
        // Undefined, which QJsonObject::value returns for a missing key, also gives no candidate;
        // it is checked again on every row.
        QVERIFY(!CallSignalling::candidateObject(QJsonValue(QJsonValue::Undefined)));
    }

    // statusMeansAccepted is true for 2 and 3 and false for 0 and 1. integerOr reads numeric text,
    // so "3" gives 3, and returns the fallback when the key is absent.
    void statusAndIntegers() {
        QVERIFY(CallSignalling::statusMeansAccepted(2));
        QVERIFY(CallSignalling::statusMeansAccepted(3));
        QVERIFY(!CallSignalling::statusMeansAccepted(1));
        QVERIFY(!CallSignalling::statusMeansAccepted(0));
        QCOMPARE(CallSignalling::integerOr(jsonObject(R"({"status":"3"})"), "status", 0), 3);
        QCOMPARE(CallSignalling::integerOr(jsonObject("{}"), "hanguptype", -1), -1);
    }

    // Session descriptions and candidates show in the log by shape only.
    void logTextMasksSdpAndCandidates() {
        const QJsonObject body = jsonObject(
            "{\"id\":\"7\",\"sdp\":{\"type\":\"offer\",\"sdp\":\"v=0 a=ice-pwd:SECRET\"},"
            "\"nested\":{\"candidate\":\"candidate:1 1 udp 1 203.0.113.9 5000 typ host\"}}");
        // body replaces the sdp object with its sorted key list, and candidate text, even when
        // nested, with its length: the candidate here has 45 characters. Other values such as id
        // print as they are, and keys keep their sorted order.
        const QString line = CallLogText::body(body);
        QVERIFY2(!line.contains(QStringLiteral("SECRET")), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("203.0.113.9")), qPrintable(line));
        QCOMPARE(line, QStringLiteral("{\"id\":\"7\",\"nested\":{\"candidate\":\"text length=45\"},"
                                      "\"sdp\":\"object keys=[sdp,type]\"}"));
        // shape reports text only by its length: "v=0 secret" has 10 characters. Undefined prints
        // as nil.
        QCOMPARE(CallLogText::shape(jsonValue("\"v=0 secret\"")), QStringLiteral("text length=10"));
        QCOMPARE(CallLogText::shape(QJsonValue(QJsonValue::Undefined)), QStringLiteral("nil"));
        // value prints text quoted with its spaces kept, and numbers bare.
        QCOMPARE(CallLogText::value(jsonValue("\" 42\"")), QStringLiteral("\" 42\""));
        QCOMPARE(CallLogText::value(jsonValue("42")), QStringLiteral("42"));
        QCOMPARE(CallLogText::value(QJsonValue(QJsonValue::Undefined)), QStringLiteral("nil"));
        // keys lists the top-level keys sorted and separated by a comma and a space.
        QCOMPARE(CallLogText::keys(body), QStringLiteral("[id, nested, sdp]"));
        // No body at all prints as {}.
        QCOMPARE(CallLogText::body(std::nullopt), QStringLiteral("{}"));
    }

    // A reason of 100000 characters is cut to kMaxLength characters plus one ellipsis character,
    // so the line is kMaxLength + 1 long.
    void logTextIsBounded() {
        const QJsonObject huge{{QStringLiteral("reason"), QString(100000, u'x')}};
        const QString line = CallLogText::body(huge);
        QCOMPARE(line.size(), CallLogText::kMaxLength + 1);
        QVERIFY(line.endsWith(QStringLiteral("…")));
    }
};

QTEST_GUILESS_MAIN(TestCallSignalling)
#include "test_call_signalling.moc"
