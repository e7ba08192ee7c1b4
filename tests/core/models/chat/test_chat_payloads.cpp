/*
 * Exercises the lenient JSON parsing and derived text of the chat payload records: red packets,
 * transfers, forwarded chat records, group relay markers and red packet detail summaries. Each
 * data-driven slot pairs a _data table of input rows and expected fields with a slot that fetches
 * the row, parses it through the record's from or parse, and checks the result field by field. The
 * rows pin down which key wins when several are present, the defaults for absent or mistyped
 * values, and which inputs produce no record. The last slot checks that relay detail records
 * compare and hash by every member, including their item lists.
 */
#include "models/relay/group_relay_detail.h"
#include "models/relay/group_relay_payload.h"
#include "models/chat/msg_forward_info.h"
#include "models/money/msg_red_packet_info.h"
#include "models/money/msg_transfer_info.h"
#include "models/money/red_packet_detail_info.h"
#include "support/json_literals.h"

#include <QTest>

using namespace kivo;
using kivo::test::jsonObject;

// Registering std::optional<QString> lets QCOMPARE print optional values and lets the relay table
// use it as a column type.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestChatPayloads : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Lowercase "serialnumber" and "text" win over "serialNumber" and "remark". A numeric serial
    // is turned into its decimal string. Mode is read from a numeric string. Values of the wrong
    // type fall back to mode 1 and status "SEND".
    void redPacket_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("mode");
        QTest::addColumn<QString>("status");
        QTest::newRow("fallback keys")
            << QByteArray(R"({"serialNumber":881,"remark":"hi"})") << "881"
            << "hi" << qint64(1) << "SEND";
        QTest::newRow("empty") << QByteArray("{}") << ""
                               << "" << qint64(1) << "SEND";
        QTest::newRow("primary keys")
            << QByteArray(
                   R"({"serialnumber":"s","serialNumber":"x","text":"t","remark":"r","mode":"2","status":"TIMEOUT"})")
            << "s"
            << "t" << qint64(2) << "TIMEOUT";
        // An object, an array, an unparseable mode string and a null status each fall back to the
        // same defaults as an empty object.
        QTest::newRow("wrong types")
            << QByteArray(R"({"serialnumber":{},"text":[1],"mode":"lucky","status":null})") << ""
            << "" << qint64(1) << "SEND";
    }
    void redPacket() {
        QFETCH(QByteArray, json);
        const auto info = MsgRedPacketInfo::from(jsonObject(json));
        // Every row, even "{}", must yield a record, so these fields have defaults rather than
        // causing parse failure.
        QVERIFY(info);
        QTEST(info->serialnumber, "serial");
        QTEST(info->text, "text");
        QTEST(info->mode, "mode");
        QTEST(info->status, "status");
    }

    // Numeric strings parse as integers, so "-250" becomes -250. Type and status default to 1, and
    // absent serial or remark stay nullopt. A numeric serial is stringified, so 5 becomes "5".
    void transfer() {
        auto info = MsgTransferInfo::from(jsonObject(R"({"id":"17","amount":"-250"})"));
        QCOMPARE(info->id, 17);
        QCOMPARE(info->amount, -250);
        QCOMPARE(info->type, 1);
        QCOMPARE(info->status, 1);
        QCOMPARE(info->serial, std::nullopt);
        QCOMPARE(info->remark, std::nullopt);
        info = MsgTransferInfo::from(
            jsonObject(R"({"id":1,"serial":5,"remark":"r","type":3,"amount":12.7,"status":2})"));
        QCOMPARE(info->serial, std::optional<QString>("5"));
        QCOMPARE(info->remark, std::optional<QString>("r"));
        QCOMPARE(info->type, 3);
        // A fractional number is truncated, so 12.7 becomes 12. A fractional string such as "1.5"
        // and an out-of-range 1e300 both give 0.
        QCOMPARE(info->amount, 12);
        QCOMPARE(info->status, 2);
        QCOMPARE(MsgTransferInfo::from(jsonObject(R"({"amount":"1.5"})"))->amount, 0);
        QCOMPARE(MsgTransferInfo::from(jsonObject(R"({"amount":1e300})"))->amount, 0);
        // An empty object parses to a value equal to a default-constructed record, not to an empty
        // result.
        QCOMPARE(MsgTransferInfo::from(QJsonObject()),
                 std::optional<MsgTransferInfo>(MsgTransferInfo{}));
    }

    // The summary joins the "c" or "text" value of each list entry with a newline and skips
    // entries that have neither. Count falls back to the list size when it is absent or zero. A
    // present but empty "title" is kept, and only a missing title gives the default label. Numbers
    // and booleans are stringified, so true becomes "1".
    void forward_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("summary");
        QTest::newRow("list summary")
            << QByteArray(R"({"title":"","list":[{"c":"a"},{"x":1},{"text":"b"},{"c":"d"}]})") << ""
            << qint64(4) << "a\nb";
        QTest::newRow("defaults") << QByteArray("{}") << "聊天记录" << qint64(0) << "";
        QTest::newRow("name and msgCount")
            << QByteArray(R"({"name":"N","msgCount":"3","content":"S"})") << "N" << qint64(3)
            << "S";
        QTest::newRow("zero count counts list")
            << QByteArray(R"({"count":0,"list":[1,2]})") << "聊天记录" << qint64(2) << "";
        // An empty "summary" with a list present builds the summary from the list, and "content"
        // is then ignored: the result is "a", not "C".
        QTest::newRow("empty summary builds")
            << QByteArray(R"({"summary":"","content":"C","list":[{"c":"a"}]})") << "聊天记录"
            << qint64(1) << "a";
        QTest::newRow("list not array")
            << QByteArray(R"({"list":{"c":"a"}})") << "聊天记录" << qint64(0) << "";
        QTest::newRow("numeric texts")
            << QByteArray(R"({"title":5,"list":[{"c":1},{"text":true}]})") << "5" << qint64(2)
            << "1\n1";
    }
    void forward() {
        QFETCH(QByteArray, json);
        const auto info = MsgForwardInfo::from(jsonObject(json));
        QVERIFY(info);
        QTEST(info->title, "title");
        QTEST(info->count, "count");
        QTEST(info->summary, "summary");
    }

    // Each row is optional text that may or may not be a JSON object. A payload comes back only
    // for an object whose "relayid" is a non-empty string or a number. A fractional id keeps its
    // text, such as "1.5". A boolean, null or empty id gives nothing. When the id is present,
    // groupRelay false does not stop the parse. Missing fields default to the default title, an
    // empty example, status 1 and itemCount 0.
    void relay_data() {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QString>("expected"); // relayid|title|example|status|itemCount, or <none>
        using S = std::optional<QString>;
        QTest::newRow("marked") << S(R"({"groupRelay":true,"relayid":12})") << "12|接龙||1|0";
        QTest::newRow("empty id") << S(R"({"groupRelay":true,"relayid":""})") << "<none>";
        QTest::newRow("no id") << S(R"({"groupRelay":true})") << "<none>";
        QTest::newRow("id key alone") << S(R"({"relayid":5,"groupRelay":false})") << "5|接龙||1|0";
        QTest::newRow("null id") << S(R"({"relayid":null})") << "<none>";
        QTest::newRow("marker not boolean") << S(R"({"groupRelay":1,"relayId":5})") << "<none>";
        QTest::newRow("all fields")
            << S(R"({"relayid":"r","title":"报名","example":"1. 名字","status":"2","itemCount":7})")
            << "r|报名|1. 名字|2|7";
        QTest::newRow("boolean id") << S(R"({"groupRelay":true,"relayid":true})") << "<none>";
        QTest::newRow("boolean texts")
            << S(R"({"relayid":"r","title":false,"example":true})") << "r|接龙||1|0";
        QTest::newRow("fractional id") << S(R"({"relayid":1.5})") << "1.5|接龙||1|0";
        QTest::newRow("absent") << S() << "<none>";
        QTest::newRow("plain text") << S("hello") << "<none>";
        QTest::newRow("array") << S(R"([{"relayid":1}])") << "<none>";
    }
    void relay() {
        QFETCH(std::optional<QString>, text);
        QFETCH(QString, expected);
        const auto payload = GroupRelayPayload::parse(text);
        const QString got =
            payload
                ? QStringList{payload->relayid, payload->title, payload->example,
                              QString::number(payload->status), QString::number(payload->itemCount)}
                      .join(u'|')
                : QStringLiteral("<none>");
        QCOMPARE(got, expected);
    }

    // Chatmode 1 selects the private wording and 2 the group wording. Status matches regardless of
    // case, as "success", "SUCCESS" and "TimeOut" show. Amounts in fen are printed as yuan with
    // two decimals: 500 prints as 5.00 and 120 as 1.20.
    void summary_data() {
        QTest::addColumn<qint64>("mode");
        QTest::addColumn<qint64>("chatmode");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("claims");
        QTest::addColumn<QString>("expected");
        // 3 shares of 500 fen; 1 share of 120 fen received.
        QTest::newRow("private claimed")
            << qint64(1) << qint64(1) << "success" << 1 << "红包金额 5.00 元，该红包已领取";
        QTest::newRow("group all claimed")
            << qint64(2) << qint64(2) << "SUCCESS" << 1 << "3 个红包共 5.00 元，已被领完";
        QTest::newRow("private expired")
            << qint64(2) << qint64(1) << "TimeOut" << 1 << "红包金额 5.00 元，该红包已过期";
        QTest::newRow("group expired") << qint64(2) << qint64(2) << "TIMEOUT" << 1
                                       << "该红包已过期。已领取 1/3 个，共 1.20/5.00 元";
        QTest::newRow("group open")
            << qint64(2) << qint64(2) << "SEND" << 1 << "已领取 1/3 个，共 1.20/5.00 元";
        // With an empty grab list, the text reads 0/3 and 0.00 even though receivedCount and
        // receivedAmountFen are set, and a private expired packet falls back to the progress
        // wording.
        QTest::newRow("none expired") << qint64(1) << qint64(1) << "TIMEOUT" << 0
                                      << "该红包已过期。已领取 0/3 个，共 0.00/5.00 元";
        QTest::newRow("none private")
            << qint64(1) << qint64(1) << "SUCCESS" << 0 << "红包金额 5.00 元，等待对方领取";
        QTest::newRow("none group")
            << qint64(1) << qint64(2) << "SEND" << 0 << "已领取 0/3 个，共 0.00/5.00 元";
    }
    void summary() {
        RedPacketDetailInfo info;
        QFETCH(qint64, mode);
        QFETCH(qint64, chatmode);
        QFETCH(QString, status);
        QFETCH(int, claims);
        info.mode = mode;
        info.chatmode = chatmode;
        info.status = status;
        info.amountFen = 500;
        info.packetCount = 3;
        info.receivedAmountFen = 120;
        info.receivedCount = 1;
        // Each grab item carries 120 fen, so one claim matches the received totals set above.
        for (int i = 0; i < claims; ++i)
            info.grabList.append(RedPacketGrabItem{i, {}, {}, {}, 120, {}, false});
        QTEST(info.summaryText(), "expected");
    }

    // A single default grab item is enough for the claimed wording, and 1000 fen prints as 10.00.
    // The qint64 minimum must still produce a negative figure rather than failing.
    void summaryExamples() {
        RedPacketDetailInfo info;
        info.mode = 1;
        info.chatmode = 1;
        info.status = QStringLiteral("success");
        info.amountFen = 1000;
        info.grabList.append(RedPacketGrabItem{});
        QCOMPARE(info.summaryText(), QStringLiteral("红包金额 10.00 元，该红包已领取"));
        info.amountFen = std::numeric_limits<qint64>::min();
        QVERIFY(info.summaryText().startsWith(QStringLiteral("红包金额 -")));
    }

    // Changing only the content of a nested item must break both equality and hash equality, which
    // shows that both reach into the items list.
    void detailRecordsCompareMemberwise() {
        GroupRelayDetail a;
        a.items.append(GroupRelayItem{1, 2, QStringLiteral("n"), QStringLiteral("c")});
        GroupRelayDetail b = a;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        b.items[0].content = QStringLiteral("d");
        QVERIFY(a != b);
        QVERIFY(qHash(a) != qHash(b));
    }
};

// The moc include is needed because the Q_OBJECT class is defined in this .cpp. The GUI-less main
// runs the slots without a display.
QTEST_GUILESS_MAIN(TestChatPayloads)
#include "test_chat_payloads.moc"
