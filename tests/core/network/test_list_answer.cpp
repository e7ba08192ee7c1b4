// A chat-list answer read straight from its text gives exactly what the
// envelope rules and the row reader give for the parsed answer, and leaves
// every answer outside its form (refusals, expired logins, odd envelopes,
// broken text) to them.
#include "models/chat/chat_session.h"
#include "json/list_answer.h"
#include "network/api_client.h"
#include "support/record_describe.h"

#include <QTest>

using namespace kivo;
using kivo::test::describe;

namespace {

// Each session goes through describe on its own line, so two lists compare equal only when every
// row and their order match; an empty list gives an empty string.
QString sessionsText(const QList<ChatSession>& sessions) {
    QString text;
    for (const ChatSession& s : sessions)
        text += describe(s) + u'\n';
    return text;
}

// The road of every other answer: parse, envelope rules, rows.
QString parsedOutcome(const QByteArray& answer) {
    // Envelope failures become text instead of escaping, so a taken answer that the envelope rules
    // reject fails the comparison with the reason shown.
    try {
        const AnyJSON data = detail::decodeEnvelope<AnyJSON>(answer);
        return sessionsText(recordsOf<ChatSession>(parseListJSON(data)));
    } catch (const detail::AuthExpired&) {
        return QStringLiteral("login expired");
    } catch (const APIError& error) {
        return QStringLiteral("error: ") + error.text();
    }
}

// The rows mix key spellings (id and chatlinkid, notreadcount and notReadCount), numbers written
// as text, a row with no id, escapes inside a string, nulls, a nested object and a number above 32
// bits, so the straight reading must match the row reader on each.
const QByteArray kRows =
    R"([{"id":5,"name":"项目群","chatmode":2,"bizid":9,"notreadcount":3,"topflag":1,)"
    R"("sendtime":"2024-05-01 09:10:00","msgresume":"好的\n明天见 \u00228点\u0022","fromnick":"成员"},)"
    R"({"chatlinkid":"6","toUId":7,"notReadCount":"2","freeflag":1,"msgTime":"t1","msgtype":6},)"
    R"({"name":"no id"},)"
    R"({"id":8,"ct":null,"sysflag":true,"extra":{"a":[1,2,{"b":null}]},"lastmsgid":880000000123}])";

// taken says whether scanListAnswer reads the answer itself (returns a value) or leaves it to the
// parsed route.
void addCases() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("taken");

    QTest::newRow("usual") << R"({"ok":true,"code":0,"msg":"","data":)" + kRows + "}" << true;
    // Member order and extra members do not stop the straight reading; codes 0 and 200 are both
    // taken.
    QTest::newRow("data first, other members")
        << R"({"data":)" + kRows + R"(,"extra":{"x":[]},"ok":true,"code":200})" << true;
    QTest::newRow("no code or msg") << R"({"ok":true,"data":)" + kRows + "}" << true;
    QTest::newRow("null code and msg")
        << R"({"ok":true,"code":null,"msg":null,"data":)" + kRows + "}" << true;
    QTest::newRow("empty list") << QByteArray(R"({"ok":true,"data":[]})") << true;

    // Left to the envelope rules, with their outcome.
    QTest::newRow("refused") << QByteArray(R"({"ok":false,"code":500,"msg":"忙","data":[]})")
                             << false;
    // ok must be a JSON boolean; the text "true" is left.
    QTest::newRow("ok as text") << QByteArray(R"({"ok":"true","data":[]})") << false;
    QTest::newRow("no ok") << QByteArray(R"({"code":0,"data":[]})") << false;
    QTest::newRow("login expired") << QByteArray(R"({"ok":true,"code":1002,"data":[]})") << false;
    // Zero written as 0.0 is left even though it equals 0.
    QTest::newRow("code as a fraction")
        << R"({"ok":true,"code":0.0,"data":)" + kRows + "}" << false;
    QTest::newRow("code as text") << QByteArray(R"({"ok":true,"code":"0","data":[]})") << false;
    QTest::newRow("msg as a number") << QByteArray(R"({"ok":true,"msg":5,"data":[]})") << false;
    // Only an array directly under data is taken; rows nested under data.list are left.
    QTest::newRow("list under data") << R"({"ok":true,"data":{"list":)" + kRows + "}}" << false;
    QTest::newRow("a number among the rows")
        << QByteArray(R"({"ok":true,"data":[{"id":1},2,{"id":3}]})") << false;
    QTest::newRow("null data") << QByteArray(R"({"ok":true,"data":null})") << false;
    QTest::newRow("no data") << QByteArray(R"({"ok":true})") << false;
    // Duplicate ok members are left rather than resolved to either value.
    QTest::newRow("ok twice") << QByteArray(R"({"ok":true,"ok":false,"data":[]})") << false;
    QTest::newRow("cut short") << QByteArray(R"({"ok":true,"data":[{"id":1})") << false;
    QTest::newRow("garbage after") << QByteArray(R"({"ok":true,"data":[]}])") << false;
    QTest::newRow("not an object") << QByteArray(R"([{"id":1}])") << false;
}

} // namespace

class TestListAnswer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameAsEnvelopeRules_data() { addCases(); }
    void sameAsEnvelopeRules() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, taken);
        // Only when the scanner takes the answer are its rows compared with those of the parse,
        // envelope and row-reader route.
        const auto straight = scanListAnswer<ChatSession, SessionKeys>(answer);
        QCOMPARE(straight.has_value(), taken);
        if (straight) QCOMPARE(sessionsText(*straight), parsedOutcome(answer));
    }
};

QTEST_GUILESS_MAIN(TestListAnswer)
#include "test_list_answer.moc"
