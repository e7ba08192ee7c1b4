// The frames the client sends, as they go on the wire: each request's
// command and body.

#include "network/im/im_requests.h"
#include "network/im_frame.h"

#include <QTest>

using namespace kivo;

Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The frame's bytes as text: five digits of command, then the body.
QString wire(IMCommand command, const QJsonObject& body) {
    return QString::fromUtf8(encodeTextFrame(command, body));
}

// Works for any request type that offers command() and body().
template <class Request> QString wire(const Request& request) {
    return wire(request.command(), request.body());
}

// A text to chat 101 whose content holds a space and a plus; in these JSON frames both stay as
// they are.
ChatTextRequest text(bool group) {
    ChatTextRequest request;
    request.chatlinkid = 101;
    request.group = group;
    request.text = QStringLiteral("你好 +1");
    return request;
}

} // namespace

class TestIMRequests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Numbers go into the body as JSON strings; entering a session sends oper "1" and leaving
    // sends "2", both under command 00710, while chat item info uses 00708.
    void chatRequests() {
        QCOMPARE(wire(SessionOperRequest{101, SessionOperRequest::Oper::enter}),
                 QStringLiteral(R"(00710{"chatlinkid":"101","oper":"1"})"));
        QCOMPARE(wire(SessionOperRequest{7, SessionOperRequest::Oper::leave}),
                 QStringLiteral(R"(00710{"chatlinkid":"7","oper":"2"})"));
        QCOMPARE(wire(ChatItemInfoRequest{101}), QStringLiteral(R"(00708{"chatlinkid":"101"})"));
    }

    // One-to-one history uses command 00604 and group history 00620. startmid is left out when
    // empty and sent as text when set.
    void historyRequests_data() {
        QTest::addColumn<bool>("group");
        QTest::addColumn<std::optional<qint64>>("startmid");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one-to-one, newest page")
            << false << std::optional<qint64>() << R"(00604{"chatlinkid":"101"})";
        QTest::newRow("group, older than a message")
            << true << std::optional<qint64>(9001)
            << R"(00620{"chatlinkid":"101","startmid":"9001"})";
    }
    void historyRequests() {
        QFETCH(bool, group);
        QFETCH(std::optional<qint64>, startmid);
        QFETCH(QString, expected);
        QCOMPARE(wire(HistoryRequest{101, group, startmid}), expected);
    }

    // A group text uses command 00606. The mentions go as one comma-joined string, and c holds the
    // plain text even though a cipher is set; keys appear in name order.
    void aGroupTextCarriesItsMentionsAndNeverACipher() {
        ChatTextRequest request = text(true);
        request.atUids = {10002, 10003};
        request.cipher = P2pSmCrypto::SendCipher{QStringLiteral("SM4v1|x"), 1, 1};
        QCOMPARE(wire(request),
                 QStringLiteral(R"(00606{"at":"10002,10003","c":"你好 +1","chatlinkid":"101"})"));
    }

    // A one-to-one text uses 00602. c holds the cipher text, encryptflag and encryptver are
    // numbers, and the mentions are dropped.
    void aOneToOneTextGoesEncryptedWithoutMentions() {
        ChatTextRequest request = text(false);
        request.atUids = {10002};
        request.cipher = P2pSmCrypto::SendCipher{QStringLiteral("SM4v1|abc"), 1, 1};
        QCOMPARE(
            wire(request),
            QStringLiteral(
                R"(00602{"c":"SM4v1|abc","chatlinkid":"101","encryptflag":1,"encryptver":1})"));
    }

    void quoteAndBurn_data() {
        QTest::addColumn<std::optional<QString>>("quote");
        QTest::addColumn<std::optional<qint64>>("quotedMid");
        QTest::addColumn<bool>("burn");
        QTest::addColumn<QString>("expected");
        using Q = std::optional<QString>;
        using M = std::optional<qint64>;
        // The frame of the text with the given members after its own two.
        auto frame = [](const QString& members) {
            return QStringLiteral("00602{\"c\":\"你好 +1\",\"chatlinkid\":\"101\"") + members +
                   u'}';
        };
        // Written with escapes: moc misreads an escaped quote in a raw string.
        const QString burnMark = QStringLiteral(",\"operbizdata\":\"{\\\"burn\\\":1}\"");
        // The quote text goes into operbizdata unchanged.
        const QString quoteMark = QStringLiteral(",\"operbizdata\":\"zorq_quote:{}\"");
        QTest::newRow("plain") << Q() << M() << false << frame(QString());
        QTest::newRow("burn") << Q() << M() << true << frame(burnMark);
        // A quote with a numeric id adds frommsgid before the quote's operbizdata; without an id
        // frommsgid is left out.
        QTest::newRow("quote") << Q("zorq_quote:{}") << M(9) << false
                               << frame(QStringLiteral(",\"frommsgid\":9") + quoteMark);
        QTest::newRow("quote without a numeric id")
            << Q("zorq_quote:{}") << M() << false << frame(quoteMark);
        // A burning reply keeps the quoted id, not the quote.
        QTest::newRow("quote and burn") << Q("zorq_quote:{}") << M(9) << true
                                        << frame(QStringLiteral(",\"frommsgid\":9") + burnMark);
        // When burning with no quoted id, frommsgid is written as 0 and the burn mark takes the
        // place of the quote.
        QTest::newRow("quote without id and burn")
            << Q("zorq_quote:{}") << M() << true
            << frame(QStringLiteral(",\"frommsgid\":0") + burnMark);
    }
    void quoteAndBurn() {
        QFETCH(std::optional<QString>, quote);
        QFETCH(std::optional<qint64>, quotedMid);
        QFETCH(bool, burn);
        QFETCH(QString, expected);
        // No cipher is set on this one-to-one text, so the expected frames carry no encryption
        // fields.
        ChatTextRequest request = text(false);
        request.quote = quote;
        request.quotedMid = quotedMid;
        request.burn = burn;
        QCOMPARE(wire(request), expected);
    }
};

QTEST_GUILESS_MAIN(TestIMRequests)
#include "test_im_requests.moc"
