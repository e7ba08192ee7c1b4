/*
 * Checks how APIResponse<T>::decode reads the ok/code/msg/data envelope and how
 * IMServerInfo::decode reads its fields, using objects that jsonObject parses from literal JSON
 * text. Each data-driven pair lists one JSON text per row, whether it should decode, and what each
 * field should read as; the plain slots probe typed payloads, the auth-expiry codes and AnyJSON.
 * In the envelope rows, a member of the wrong JSON kind fails the whole decode, while a null or
 * absent member only leaves that field empty.
 */
#include "json/api_response.h"
#include "models/login/im_server_info.h"
#include "support/json_literals.h"

#include <QTest>

using namespace kivo;
using kivo::test::jsonObject;

namespace {

// Minimal payload for APIResponse<Payload>: a static decode that yields a value or nothing, the
// shape the envelope's typed decode is called with here.
struct Payload {
    qint64 id = 0;
    static std::optional<Payload> decode(const QJsonValue& v) {
        if (!v.isObject()) return {};
        auto id = int64(v.toObject().value(QLatin1StringView("id")));
        // Tests whether the optional is empty, not whether the id is zero, so an id of 0 still
        // decodes; only a non-object or an id that int64 cannot read is rejected.
        if (!id) return {};
        return Payload{*id};
    }
};
} // namespace

class TestApiResponse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each summary column reads ok|code|msg|data, with "-" for an absent optional and 1 or 0 for
    // whether data is present, so one string checks all four fields of a row.
    void envelope_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QString>("summary"); // ok|code|msg|data-present
        QTest::newRow("all fields")
            << QByteArray(R"({"ok":true,"code":0,"msg":"","data":{"id":1}})") << true << "1|0||1";
        QTest::newRow("ok only") << QByteArray(R"({"ok":true})") << true << "1|-|-|0";
        // ok must be a JSON Boolean; the text "true" and the number 1 both fail the whole envelope
        // instead of being coerced.
        QTest::newRow("ok as text") << QByteArray(R"({"ok":"true"})") << false << "";
        QTest::newRow("ok as number") << QByteArray(R"({"ok":1})") << false << "";
        QTest::newRow("code as text") << QByteArray(R"({"code":"0"})") << false << "";
        // code takes whole numbers only: 1.5 fails, 1001.0 reads as 1001, and 1e30 fails because
        // it is out of range.
        QTest::newRow("code fractional") << QByteArray(R"({"code":1.5})") << false << "";
        QTest::newRow("code whole double")
            << QByteArray(R"({"code":1001.0})") << true << "-|1001|-|0";
        QTest::newRow("msg as number") << QByteArray(R"({"msg":5})") << false << "";
        // null members behave as absent members: the decode still succeeds and every field prints
        // "-" or 0.
        QTest::newRow("nulls are absent")
            << QByteArray(R"({"ok":null,"code":null,"msg":null,"data":null})") << true << "-|-|-|0";
        QTest::newRow("extra keys ignored")
            << QByteArray(R"({"ok":false,"msg":"错误","x":[1]})") << true << "0|-|错误|0";
        QTest::newRow("huge code") << QByteArray(R"({"code":1e30})") << false << "";
    }
    // Rebuilds the summary from the decoded optionals; QString::number on the Boolean ok prints 1
    // or 0, matching the expected rows.
    void envelope() {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(QString, summary);
        const auto r = APIResponse<AnyJSON>::decode(jsonObject(json));
        QCOMPARE(r.has_value(), decodes);
        // Rows expected to fail have an empty summary, so nothing is left to compare once decoding
        // fails as expected.
        if (!r) return;
        const QString got = (r->ok ? QString::number(*r->ok) : "-") + "|" +
                            (r->code ? QString::number(*r->code) : "-") + "|" +
                            (r->msg ? *r->msg : "-") + "|" + (r->data ? "1" : "0");
        QCOMPARE(got, summary);
    }

    // The id "7" arrives as text and Payload::decode reads it through int64, so data->id is 7.
    void typedPayload() {
        QVERIFY(APIResponse<Payload>::decode(jsonObject(R"({"ok":true,"data":{"id":"7"}})"))
                    ->data->id == 7);
        // A payload that does not decode fails the whole envelope.
        QVERIFY(!APIResponse<Payload>::decode(jsonObject(R"({"ok":true,"data":{"x":1}})")));
        // EmptyData counts any non-null data as present, whether an array or a number, while null
        // data leaves data empty but the envelope still decodes.
        QVERIFY(APIResponse<EmptyData>::decode(jsonObject(R"({"ok":true,"data":[]})"))->data);
        QVERIFY(APIResponse<EmptyData>::decode(jsonObject(R"({"ok":true,"data":5})"))->data);
        QVERIFY(!APIResponse<EmptyData>::decode(jsonObject(R"({"ok":true,"data":null})"))->data);
    }

    // Codes 1001, 1002 and 1003 are each expected to count as auth expired; 1004 and an envelope
    // with no code do not.
    void authExpiredCodes() {
        for (int code : {1001, 1002, 1003})
            QVERIFY(APIResponse<>::decode(
                        jsonObject(QByteArray("{\"code\":") + QByteArray::number(code) + "}"))
                        ->isAuthExpired());
        QVERIFY(!APIResponse<>::decode(jsonObject(R"({"code":1004})"))->isAuthExpired());
        QVERIFY(!APIResponse<>::decode(jsonObject(R"({"ok":false})"))->isAuthExpired());
    }

    // AnyJSON keeps the raw value: isIntegral is true for 1 and for the whole double 5.0, false
    // for 2.5 and for 1e300, which lies outside the 64-bit range.
    void anyJsonKeepsKinds() {
        const auto r = APIResponse<AnyJSON>::decode(
            jsonObject(R"({"data":[1,2.5,"a",true,null,{"k":[]},5.0,1e300]})"));
        const QJsonArray a = r->data->toArray();
        QVERIFY(isIntegral(a[0]) && a[0].toInteger() == 1);
        QVERIFY(!isIntegral(a[1]) && a[1].toDouble() == 2.5);
        QCOMPARE(a[2].toString(), QString("a"));
        QCOMPARE(a[3].toBool(), true);
        QVERIFY(a[4].isNull());
        QVERIFY(a[5].toObject().value("k").isArray());
        QVERIFY(isIntegral(a[6]));
        QVERIFY(!isIntegral(a[7]));
    }

    // The port column uses -1 for no port. Text "443" reads as 443, while "44x" or empty text
    // leaves the port absent but still decodes; a Boolean or fractional port fails the whole
    // decode.
    void imServerInfo_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<qint64>("port"); // -1: none
        QTest::addColumn<bool>("tls");
        QTest::newRow("tls 443") << QByteArray(R"({"ip":"im.example","port":443,"ssl":1})") << true
                                 << "im.example" << qint64(443) << true;
        QTest::newRow("port text")
            << QByteArray(R"({"ip":"h","port":"443"})") << true << "h" << qint64(443) << false;
        QTest::newRow("port bad text")
            << QByteArray(R"({"ip":"h","port":"44x"})") << true << "h" << qint64(-1) << false;
        QTest::newRow("port empty text")
            << QByteArray(R"({"ip":"h","port":""})") << true << "h" << qint64(-1) << false;
        QTest::newRow("port bool fails")
            << QByteArray(R"({"ip":"h","port":true})") << false << "" << qint64(-1) << false;
        QTest::newRow("port fraction fails")
            << QByteArray(R"({"ip":"h","port":1.5})") << false << "" << qint64(-1) << false;
        // ssl reads 1 or "1" as TLS and 0 as plain; an array ssl fails the decode, as does a
        // numeric ip, while a missing ip only leaves ip empty.
        QTest::newRow("ssl text 1")
            << QByteArray(R"({"ip":"h","port":1,"ssl":"1"})") << true << "h" << qint64(1) << true;
        QTest::newRow("ssl 0") << QByteArray(R"({"ip":"h","port":1,"ssl":0})") << true << "h"
                               << qint64(1) << false;
        QTest::newRow("ssl array fails")
            << QByteArray(R"({"ip":"h","ssl":[]})") << false << "" << qint64(-1) << false;
        QTest::newRow("ip number fails")
            << QByteArray(R"({"ip":5})") << false << "" << qint64(-1) << false;
        QTest::newRow("no ip") << QByteArray(R"({"port":1})") << true << "" << qint64(1) << false;
    }
    void imServerInfo() {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(QString, ip);
        QFETCH(qint64, port);
        QFETCH(bool, tls);
        const auto info = IMServerInfo::decode(jsonObject(json));
        QCOMPARE(info.has_value(), decodes);
        if (!info) return;
        QCOMPARE(info->ip.value_or(QString()), ip);
        // value_or(-1) maps an absent port to the column's -1, and value_or(QString()) maps an
        // absent ip to the empty expected text.
        QCOMPARE(info->port.value_or(-1), port);
        QCOMPARE(info->useTLS(), tls);
    }
};

QTEST_GUILESS_MAIN(TestApiResponse)
#include "test_api_response.moc"
