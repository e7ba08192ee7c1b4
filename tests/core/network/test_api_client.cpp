// The HTTP client against the local test server over loopback.
#include "config/app_config.h"
#include "fakezorq/fake_zorq.h"
#include "json/json_text.h"
#include "models/login/im_server_info.h"
#include "network/api_client.h"
#include "network/cookie_store.h"
#include "settings/user_defaults.h"
#include "support/task_runner.h"
#include "support/test_env.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkCookie>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <latch>
#include <thread>

using namespace kivo;
using fakezorq::FakeZorq;
using fakezorq::Reply;
using kivo::test::runTask;

namespace {

// Maps each error kind to its enumerator's name so that envelope() can compare a failure with a
// single "kind:text" string from its data table.
QString kindName(APIError::Kind kind) {
    switch (kind) {
    case APIError::Kind::httpStatus:
        return QStringLiteral("httpStatus");
    case APIError::Kind::server:
        return QStringLiteral("server");
    case APIError::Kind::decode:
        return QStringLiteral("decode");
    case APIError::Kind::network:
        return QStringLiteral("network");
    case APIError::Kind::invalidURL:
        return QStringLiteral("invalidURL");
    case APIError::Kind::notLoggedIn:
        return QStringLiteral("notLoggedIn");
    }
    // Reached only for a value outside the six listed kinds, and gives an empty name, which
    // matches no expected result.
    return {};
}

// Device ids are exactly 32 upper-case hex digits. The anchors reject any prefix, suffix,
// lower-case digit or separator.
const QRegularExpression kDeviceIdPattern(QStringLiteral("^[0-9A-F]{32}$"));

} // namespace

// Each slot sends real HTTP over loopback to m_server, or to m_other as a second origin, and then
// checks the requests the fake recorded together with the outcome that runTask collected from the
// client's coroutine.
class TestAPIClient : public QObject {
    Q_OBJECT

private:
    // Restored to its defaults at the start of every test, so settings one test writes do not
    // reach the next.
    kivo::test::TestEnvironment m_env;
    // init writes its base URL into kivo.apiTarget, so every API path the client builds lands here
    // under the "/myzorq" prefix.
    FakeZorq m_server;
    FakeZorq m_other; // another origin: a CDN, a third-party host
    // Rebuilt in every init, so no per-client state or hook carries over between tests.
    std::unique_ptr<APIClient> m_client;
    // Counts calls to the client's onAuthExpired hook. envelope() compares it with the row's
    // hookRuns.
    int m_authExpiredRuns = 0;

    // Returns the first recorded request. A count other than one only logs a warning, so the
    // comparisons that follow report the mismatch. With no requests, value(0) gives a
    // default-built request whose fields are empty.
    fakezorq::RecordedRequest onlyRequest() {
        const auto all = m_server.requests();
        if (all.size() != 1) qWarning() << "requests:" << all.size();
        return all.value(0);
    }

private Q_SLOTS:
    // Both servers start once for the whole test case. init only clears their routes and records
    // between tests.
    void initTestCase() {
        QVERIFY(m_server.start());
        QVERIFY(m_other.start());
    }

    // The order matters: resetting defaults first would otherwise erase the kivo.apiTarget written
    // afterwards. The shared cookie store is cleared so that a session from an earlier test is not
    // sent as a Cookie header.
    void init() {
        m_env.resetDefaults();
        CookieStore::shared().clear();
        m_server.clearRoutes();
        m_server.clearRequests();
        m_other.clearRoutes();
        m_other.clearRequests();
        UserDefaults::setValue(QStringLiteral("kivo.apiTarget"), m_server.baseUrl().toString());
        m_client = std::make_unique<APIClient>();
        m_authExpiredRuns = 0;
        // Replaces the hook for every new client. Tests that need more, such as the main-thread
        // check, overwrite it again.
        m_client->onAuthExpired = [this] { ++m_authExpiredRuns; };
    }

    // Checks the query encoding and the headers that every request to the server's own origin
    // carries.
    void getSendsQueryAndCommonHeaders() {
        m_server.setReply(QStringLiteral("/myzorq/chat/list.zorq_x"),
                          Reply::success(QJsonArray{1}));
        // These values cover the encoding rules. A space becomes %20 rather than "+", and "+", "&"
        // and "=" are escaped. The characters "/", ":" and "," pass through, a bool prints as
        // true, 2.0 keeps its ".0", and non-ASCII text is sent as percent-encoded UTF-8.
        const APIParams query{{"text", "x y+z&w=v"}, {"n", 5},      {"flag", true},
                              {"ratio", 2.0},        {"half", 0.5}, {"word", u"中文"_qs},
                              {"path", "/a:b,c"}};
        const auto outcome =
            runTask(m_client->get<AnyJSON>(QStringLiteral("/chat/list"), query, PathSuffix::zorq));
        QVERIFY(outcome.value);
        QCOMPARE(*outcome.value, QJsonValue(QJsonArray{1}));

        const auto request = onlyRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        // The parameters come out sorted by key (flag, half, n, path, ratio, text, word), not in
        // the order they were given. PathSuffix::zorq adds ".zorq_x" after "/myzorq/chat/list".
        QCOMPARE(request.target,
                 QByteArray("/myzorq/chat/list.zorq_x?flag=true&half=0.5&n=5&path=/a:b,c"
                            "&ratio=2.0&text=x%20y%2Bz%26w%3Dv&word=%E4%B8%AD%E6%96%87"));
        QVERIFY(request.body.isEmpty());
        // The generated device id is sent twice, as zorq-imei and as zorq-clientid, and is the
        // same value that was stored under kivo.device.imei.
        const QByteArray device = request.header("zorq-imei");
        QVERIFY(kDeviceIdPattern.match(QString::fromLatin1(device)).hasMatch());
        QCOMPARE(request.header("zorq-clientid"), device);
        QCOMPARE(UserDefaults::stringValue(QStringLiteral("kivo.device.imei")).toLatin1(), device);
        QVERIFY(!request.header("zorq-deviceinfo").isEmpty());
        QCOMPARE(request.header("zorq-appversion"), AppConfig::appVersion().toUtf8());
        QCOMPARE(request.header("zorq-cid"), QByteArray("60"));
        QCOMPARE(request.header("User-Agent"),
                 "KivoIM-macOS/" + AppConfig::appVersion().toUtf8() + " (Macintosh; Darwin)");
        // There is no Cookie header because init emptied the cookie store and this server set no
        // cookie.
        QVERIFY(!request.hasHeader("Cookie"));
    }

    // An empty parameter set must give a bare path; a trailing "?" would change the target the
    // server sees.
    void getWithoutQueryHasNoQuestionMark() {
        m_server.setReply(QStringLiteral("/myzorq/user/curr"), Reply::success());
        runTask(m_client->get<EmptyData>(QStringLiteral("/user/curr"), {}, PathSuffix::none));
        QCOMPARE(onlyRequest().target, QByteArray("/myzorq/user/curr"));
    }

    // Storing an empty id makes deviceId() create a new one. The second call must return the same
    // value, so the new id is kept after it is made.
    void deviceIdIsKeptAndReplacedWhenEmpty() {
        UserDefaults::setValue(QStringLiteral("kivo.device.imei"), QString());
        const QString made = APIClient::deviceId();
        QVERIFY(kDeviceIdPattern.match(made).hasMatch());
        QCOMPARE(APIClient::deviceId(), made);
    }

    // Requests that start together on several threads must agree on one id.
    void deviceIdIsMadeOnceUnderConcurrency() {
        // The latch holds all eight threads until the last one arrives, so their deviceId() calls
        // overlap as closely as possible while no id is stored yet.
        constexpr int kThreads = 8;
        std::latch start(kThreads);
        QStringList ids(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                ids[i] = APIClient::deviceId();
            });
        for (auto& thread : threads)
            thread.join();
        for (const QString& id : ids)
            QCOMPARE(id, ids.first());
        // The single agreed id is also the one left in storage, not the id from a call whose store
        // was overwritten.
        QCOMPARE(UserDefaults::stringValue(QStringLiteral("kivo.device.imei")), ids.first());
    }

    // Each row pairs parameters with the exact form body expected. The same bytes are checked from
    // the static encoder and on the wire.
    void formBody_data() {
        QTest::addColumn<APIParams>("params");
        QTest::addColumn<QByteArray>("body");
        // A space becomes %20 and "&" becomes %26, so a value can neither add a pair nor be read
        // with "+" decoding.
        QTest::newRow("space and ampersand")
            << APIParams{{"a", "x y&z"}} << QByteArray("a=x%20y%26z");
        // A raw "+" is a space to every form decoder.
        QTest::newRow("plus and equals") << APIParams{{"k", "a+b=c"}} << QByteArray("k=a%2Bb%3Dc");
        // Base64 text keeps "/" but escapes "+" and "=", as in the row above.
        QTest::newRow("base64") << APIParams{{"pd5", "ab+/cd=="}}
                                << QByteArray("pd5=ab%2B/cd%3D%3D");
        // Keys are escaped like values: an "=" inside a name would otherwise split the pair early.
        QTest::newRow("equals in name") << APIParams{{"k=1", "v"}} << QByteArray("k%3D1=v");
        // The characters "/", ":", ",", "?" and "@" are left as they are in a form body.
        QTest::newRow("query characters stay")
            << APIParams{{"u", "/p:1,2?@"}} << QByteArray("u=/p:1,2?@");
        // "%" must become %25, or a decoder would read the next two characters as an escape. "#"
        // becomes %23.
        QTest::newRow("percent and hash") << APIParams{{"t", "100%#"}} << QByteArray("t=100%25%23");
        // The number -9007199254740993 has a magnitude of 2^53 + 1, which a double cannot hold, so
        // the exact digits show that integers are printed as integers. A false value prints as
        // false, and 1.5 stays 1.5.
        QTest::newRow("numbers and flags")
            << APIParams{{"a", 42}, {"b", qint64(-9007199254740993LL)}, {"c", false}, {"d", 1.5}}
            << QByteArray("a=42&b=-9007199254740993&c=false&d=1.5");
        QTest::newRow("utf8") << APIParams{{"n", u"张三"_qs}} << QByteArray("n=%E5%BC%A0%E4%B8%89");
        // No parameters give an empty body, not a lone "=".
        QTest::newRow("empty") << APIParams{} << QByteArray();
    }

    // Besides the encoder itself, checks that postJSON sends this same form body with a
    // form-urlencoded UTF-8 Content-Type, plus the common zorq-cid header.
    void formBody() {
        QFETCH(APIParams, params);
        QFETCH(QByteArray, body);
        QCOMPARE(APIClient::formURLEncodedBody(params), body);
        m_server.setReply(QStringLiteral("/myzorq/user/update"), Reply::success());
        const auto outcome = runTask(m_client->postJSON<EmptyData>(QStringLiteral("/user/update"),
                                                                   params, PathSuffix::none));
        QVERIFY(outcome.value);
        const auto request = onlyRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/myzorq/user/update"));
        QCOMPARE(request.header("Content-Type"),
                 QByteArray("application/x-www-form-urlencoded; charset=UTF-8"));
        QCOMPARE(request.body, body);
        QCOMPARE(request.header("zorq-cid"), QByteArray("60"));
    }

    // Checks the multipart body byte for byte, using one text field and one file part.
    void multipartBodyBytes() {
        m_server.setReply(QStringLiteral("/myzorq/chat/img.zorq_x"),
                          Reply::success(QJsonObject{{"url", "/a.png"}}));
        // The explicit length of 10 keeps the embedded NUL and what follows it; a C-string
        // constructor would stop at the NUL. The trailing "--" looks like the start of a delimiter
        // inside the content.
        const QByteArray file("\x89PNG\r\n\x00\x01--", 10);
        const APIFields fields{{"chatlinkid", "42"}};
        const auto outcome = runTask(m_client->postMultipart(
            QStringLiteral("/chat/img"), fields, QStringLiteral("uploadFile"), u"图 1.png"_qs,
            QStringLiteral("image/png"), file, PathSuffix::zorq));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->toObject().value("url").toString(), QStringLiteral("/a.png"));

        const auto request = onlyRequest();
        const QByteArray contentType = request.header("Content-Type");
        // The boundary is "Boundary-" followed by an upper-case hex UUID in 8-4-4-4-12 groups. It
        // is captured so that the expected body can be built with it.
        const QRegularExpression pattern(QStringLiteral(
            "^multipart/form-data; "
            "boundary=(Boundary-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})$"));
        const auto match = pattern.match(QString::fromLatin1(contentType));
        QVERIFY2(match.hasMatch(), contentType.constData());
        const QByteArray boundary = match.captured(1).toLatin1();
        // Text fields come before the file. Each part opens with "--boundary" and CRLF, then
        // headers, a blank line, the content and CRLF. The filename appears as raw UTF-8 inside
        // quotes, and the body ends with "--boundary--" and CRLF.
        const QByteArray expected =
            "--" + boundary + "\r\n" +
            "Content-Disposition: form-data; name=\"chatlinkid\"\r\n\r\n42\r\n" + "--" + boundary +
            "\r\n" + "Content-Disposition: form-data; name=\"uploadFile\"; filename=\"" +
            u"图 1.png"_qs.toUtf8() + "\"\r\nContent-Type: image/png\r\n\r\n" + file + "\r\n--" +
            boundary + "--\r\n";
        QCOMPARE(request.body, expected);
        QCOMPARE(request.header("zorq-cid"), QByteArray("60"));
    }

    // Quotes, CR and LF in a field name or filename are percent-encoded as %22, %0D and %0A, so
    // they cannot close the quoted value or start a new header line. Field values are written
    // unchanged.
    void multipartEscapesNamesAndNeverReusesBoundary() {
        m_server.setReply(QStringLiteral("/myzorq/chat/file"), Reply::success());
        const APIFields fields{{"a\"b\r\nc", "v\"\r\n"}};
        runTask(m_client->postMultipart(
            QStringLiteral("/chat/file"), fields, QStringLiteral("uploadFile"),
            QStringLiteral("x\".txt\r\nX-Evil: 1"), QStringLiteral("text/plain"), QByteArray("1"),
            PathSuffix::none));
        runTask(m_client->postMultipart(
            QStringLiteral("/chat/file"), {}, QStringLiteral("uploadFile"), QStringLiteral("y.txt"),
            QStringLiteral("text/plain"), QByteArray("2"), PathSuffix::none));
        const auto requests = m_server.requests();
        QCOMPARE(requests.size(), 2);
        const QByteArray body = requests[0].body;
        QVERIFY(body.contains(
            "Content-Disposition: form-data; name=\"a%22b%0D%0Ac\"\r\n\r\nv\"\r\n\r\n"));
        QVERIFY(body.contains("name=\"uploadFile\"; filename=\"x%22.txt%0D%0AX-Evil: 1\"\r\n"));
        // Two uploads in a row must get different boundaries, which shows up as different
        // Content-Type headers.
        QVERIFY(requests[0].header("Content-Type") != requests[1].header("Content-Type"));
        // Without text fields the body starts with the file part.
        const QByteArray second = requests[1].body;
        // With no text fields, the first bytes are the file part's own delimiter.
        QVERIFY(second.startsWith("--Boundary-"));
        QVERIFY(second.contains(
            "\r\nContent-Disposition: form-data; name=\"uploadFile\"; filename=\"y.txt\"\r\n"));
        // The body has exactly one part, the file; no empty text part is added.
        QCOMPARE(second.count("Content-Disposition"), 1);
    }

    // Uploads a 300 KiB file given by path instead of in memory, and then a path that does not
    // exist.
    void multipartStreamsFileFromDisk() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("clip.bin"));
        QByteArray content;
        // The pattern (i*7) & 0xff varies from byte to byte, so a dropped, repeated or shifted
        // chunk would not compare equal.
        for (int i = 0; i < 300 * 1024; ++i)
            content.append(static_cast<char>((i * 7) & 0xff));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        m_server.setReply(QStringLiteral("/myzorq/chat/video"), Reply::success());
        const auto outcome = runTask(
            m_client->postMultipart(QStringLiteral("/chat/video"), {}, QStringLiteral("uploadFile"),
                                    QStringLiteral("clip.bin"), QStringLiteral("video/mp4"),
                                    UploadSource::fromFile(path), PathSuffix::none));
        QVERIFY(outcome.value);
        const QByteArray body = onlyRequest().body;
        // The constant 27 is the length of "Content-Type: video/mp4\r\n\r\n": 14 + 9 + 4. That
        // makes start the first byte of the file content.
        const qsizetype start = body.indexOf("Content-Type: video/mp4\r\n\r\n") + 27;
        QCOMPARE(body.mid(start, content.size()), content);
        QVERIFY(body.endsWith("--\r\n"));

        // A file that cannot be read fails the upload with a network-kind error, not a crash or an
        // empty part.
        const auto missing = runTask(m_client->postMultipart(
            QStringLiteral("/chat/video"), {}, QStringLiteral("uploadFile"),
            QStringLiteral("gone.bin"), QStringLiteral("video/mp4"),
            UploadSource::fromFile(dir.filePath(QStringLiteral("gone.bin"))), PathSuffix::none));
        const auto error = missing.errorAs<APIError>();
        QVERIFY(error);
        QCOMPARE(error->kind(), APIError::Kind::network);
    }

    // In the result column, "any" rows hold the data as JSON text and "record" rows hold the
    // decoded ip. A failure is written as "kind:text", and a "decode:" entry is only a prefix.
    void envelope_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("result"); // JSON of the value, or "kind:text"
        QTest::addColumn<int>("hookRuns");

        // A plain success: ok is true and code is 0, so only data is returned.
        QTest::newRow("data") << QByteArray(R"({"ok":true,"code":0,"msg":"","data":{"id":1}})")
                              << "any"
                              << R"({"id":1})" << 0;
        // When the caller takes any JSON, missing data and null data both give null.
        QTest::newRow("no data any") << QByteArray(R"({"ok":true})") << "any"
                                     << "null" << 0;
        QTest::newRow("null data any") << QByteArray(R"({"ok":true,"data":null})") << "any"
                                       << "null" << 0;
        // A caller that wants no data succeeds without a data field.
        QTest::newRow("no data empty") << QByteArray(R"({"ok":true})") << "empty"
                                       << "{}" << 0;
        // A typed record with no data fails as a server refusal carrying the fixed default
        // message.
        QTest::newRow("no data record")
            << QByteArray(R"({"ok":true})") << "record" << u"server:请求失败"_qs << 0;
        QTest::newRow("record") << QByteArray(R"({"ok":true,"data":{"ip":"10.0.0.1","port":9326}})")
                                << "record"
                                << "10.0.0.1" << 0;
        // A refusal without a msg uses the default text. An empty msg is kept as empty rather than
        // replaced.
        QTest::newRow("refused") << QByteArray(R"({"ok":false})") << "any" << u"server:请求失败"_qs
                                 << 0;
        QTest::newRow("refused empty msg") << QByteArray(R"({"ok":false,"msg":""})") << "empty"
                                           << "server:" << 0;
        QTest::newRow("refused msg") << QByteArray(R"({"ok":false,"msg":"余额不足"})") << "any"
                                     << u"server:余额不足"_qs << 0;
        // A missing ok counts as a refusal, even when data is present.
        QTest::newRow("no ok") << QByteArray(R"({"data":1})") << "any" << u"server:请求失败"_qs
                               << 0;
        // Numeric codes 1001, 1002 and 1003 mean an expired login whatever ok says. They run the
        // hook exactly once.
        QTest::newRow("1002 wins over ok")
            << QByteArray(R"({"ok":true,"code":1002,"data":{"id":1}})") << "any"
            << u"notLoggedIn:未登录或登录已过期"_qs << 1;
        QTest::newRow("1001") << QByteArray(R"({"ok":false,"code":1001,"msg":"x"})") << "empty"
                              << u"notLoggedIn:未登录或登录已过期"_qs << 1;
        QTest::newRow("1003 record") << QByteArray(R"({"code":1003})") << "record"
                                     << u"notLoggedIn:未登录或登录已过期"_qs << 1;
        // Code 1004 is not a login code: it is an ordinary refusal and the hook does not run.
        QTest::newRow("1004 is a refusal")
            << QByteArray(R"({"ok":false,"code":1004})") << "any" << u"server:请求失败"_qs << 0;
        // A code written as text is no envelope: never an expired login.
        QTest::newRow("text code any")
            << QByteArray(R"({"ok":true,"code":"1002","data":[1]})") << "any"
            << "[1]" << 0;
        // With ok true, a textual code is ignored for "any" and "empty" callers. With ok false, or
        // for a typed record, it is a decode failure.
        QTest::newRow("text code empty") << QByteArray(R"({"ok":true,"code":"1001"})") << "empty"
                                         << "{}" << 0;
        QTest::newRow("text code refused") << QByteArray(R"({"ok":false,"code":"1001"})") << "any"
                                           << u"decode:数据解析失败: "_qs << 0;
        QTest::newRow("text code record")
            << QByteArray(R"({"ok":true,"code":"1002","data":{"ip":"a"}})") << "record"
            << u"decode:数据解析失败: "_qs << 0;
        // A numeric ok of 1 passes for "any" and "empty" callers, but a typed record then fails to
        // decode.
        QTest::newRow("numeric ok empty") << QByteArray(R"({"ok":1})") << "empty"
                                          << "{}" << 0;
        QTest::newRow("numeric ok any") << QByteArray(R"({"ok":1,"data":[1,2]})") << "any"
                                        << "[1,2]" << 0;
        QTest::newRow("numeric ok any no data") << QByteArray(R"({"ok":1})") << "any"
                                                << "null" << 0;
        QTest::newRow("numeric ok record") << QByteArray(R"({"ok":1,"data":{"ip":"a"}})")
                                           << "record" << u"decode:数据解析失败: "_qs << 0;
        // An ok or msg of the wrong JSON type, text that is not JSON, an empty body or a top-level
        // array all fail as decode errors.
        QTest::newRow("text ok") << QByteArray(R"({"ok":"true"})") << "empty"
                                 << u"decode:数据解析失败: "_qs << 0;
        QTest::newRow("numeric msg")
            << QByteArray(R"({"ok":false,"msg":5})") << "any" << u"decode:数据解析失败: "_qs << 0;
        QTest::newRow("html") << QByteArray("<html><body>502</body></html>") << "any"
                              << u"decode:数据解析失败: "_qs << 0;
        QTest::newRow("empty body") << QByteArray() << "empty" << u"decode:数据解析失败: "_qs << 0;
        QTest::newRow("array body")
            << QByteArray("[1]") << "any" << u"decode:数据解析失败: "_qs << 0;
    }

    // Sends the row's body through one of three paths. "any" is a GET whose JSON is written back
    // as text, "empty" is a POST whose success is marked "{}", and "record" is a GET decoded as
    // IMServerInfo that reports its ip.
    void envelope() {
        QFETCH(QByteArray, body);
        QFETCH(QString, type);
        QFETCH(QString, result);
        QFETCH(int, hookRuns);
        m_server.setReply(QStringLiteral("/myzorq/probe"),
                          Reply::raw(200, body, "application/json"));

        std::optional<QString> got;
        std::exception_ptr error;
        const QString path = QStringLiteral("/probe");
        if (type == u"any") {
            const auto outcome = runTask(m_client->get<AnyJSON>(path, {}, PathSuffix::none));
            if (outcome.value) got = QString::fromUtf8(writeJson(*outcome.value));
            error = outcome.error;
        } else if (type == u"empty") {
            const auto outcome = runTask(m_client->postJSON<EmptyData>(path, {}, PathSuffix::none));
            if (outcome.value) got = QStringLiteral("{}");
            error = outcome.error;
        } else {
            const auto outcome = runTask(m_client->get<IMServerInfo>(path, {}, PathSuffix::none));
            if (outcome.value) got = outcome.value->ip.value_or(QString());
            error = outcome.error;
        }
        if (got) {
            QCOMPARE(*got, result);
        } else {
            QVERIFY(error);
            try {
                std::rethrow_exception(error);
            } catch (const APIError& e) {
                const QString actual = kindName(e.kind()) + u':' + e.text();
                // Decode messages end with a detail after the fixed prefix, so only the prefix and
                // a non-empty rest are checked.
                if (result.startsWith(u"decode:"))
                    QVERIFY2(actual.startsWith(result) && actual.size() > result.size(),
                             qPrintable(actual));
                else
                    QCOMPARE(actual, result);
            }
        }
        // Checked on success and failure alike, so a hook run on a successful answer is caught
        // too.
        QCOMPARE(m_authExpiredRuns, hookRuns);
    }

    // A failing HTTP status still stores the cookies its answer sets, and the next request sends
    // them.
    void httpErrorsKeepTheAnswersCookies() {
        m_server.setReply(QStringLiteral("/myzorq/gone"),
                          Reply::raw(404, "missing").withCookie("zorq_session", "fresh-token"));
        // A 500 carrying a refusal envelope is reported by its status, "HTTP 500", and not by the
        // envelope's msg.
        m_server.setReply(QStringLiteral("/myzorq/broken"),
                          Reply::json(QJsonObject{{"ok", false}, {"msg", u"服务器错误"_qs}}, 500));
        m_server.setReply(QStringLiteral("/myzorq/next"), Reply::success());

        const auto gone =
            runTask(m_client->get<AnyJSON>(QStringLiteral("/gone"), {}, PathSuffix::none));
        const auto error = gone.errorAs<APIError>();
        QVERIFY(error);
        QCOMPARE(error->kind(), APIError::Kind::httpStatus);
        QCOMPARE(error->status(), 404);
        QCOMPARE(error->text(), QStringLiteral("HTTP 404"));
        QCOMPARE(CookieStore::shared().token(),
                 std::optional<QString>(QStringLiteral("fresh-token")));

        const auto broken =
            runTask(m_client->postJSON<AnyJSON>(QStringLiteral("/broken"), {}, PathSuffix::none));
        QCOMPARE(broken.errorAs<APIError>()->text(), QStringLiteral("HTTP 500"));

        // The request after the 404 sends the token that the 404 answer set.
        runTask(m_client->postJSON<EmptyData>(QStringLiteral("/next"), {}, PathSuffix::none));
        QCOMPARE(m_server.requests(QStringLiteral("/myzorq/next")).value(0).header("Cookie"),
                 QByteArray("zorq_session=fresh-token"));
    }

    void transportFailuresAreNetworkErrors() {
        // The network stack resends once on a dropped fresh connection.
        for (int n = 1; n <= 3; ++n)
            m_server.resetNth(QStringLiteral("/myzorq/reset"), n);
        // A reset connection surfaces as a network-kind error with a non-empty text.
        const auto reset =
            runTask(m_client->get<AnyJSON>(QStringLiteral("/reset"), {}, PathSuffix::none));
        QCOMPARE(reset.errorAs<APIError>()->kind(), APIError::Kind::network);
        QVERIFY(!reset.errorAs<APIError>()->text().isEmpty());
    }

    // Binding an ephemeral port and then closing it gives a local address where nothing listens,
    // so the connection is refused.
    void connectionRefusedIsNetworkError() {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        UserDefaults::setValue(QStringLiteral("kivo.apiTarget"),
                               QStringLiteral("http://127.0.0.1:%1").arg(port));
        const auto outcome =
            runTask(m_client->postJSONDictionary(QStringLiteral("/x"), {}, PathSuffix::none));
        QCOMPARE(outcome.errorAs<APIError>()->kind(), APIError::Kind::network);
    }

    // A space in the host makes the built URL invalid. The client fails with its fixed
    // invalid-address text before sending anything to the test servers.
    void invalidURL() {
        UserDefaults::setValue(QStringLiteral("kivo.apiTarget"),
                               QStringLiteral("http://exa mple.com"));
        const auto outcome =
            runTask(m_client->get<AnyJSON>(QStringLiteral("/x"), {{"a", 1}}, PathSuffix::none));
        QCOMPARE(outcome.errorAs<APIError>()->text(), QStringLiteral("无效地址"));
    }

    // The dictionary calls return the JSON object exactly as sent: no envelope rules apply and the
    // hook does not run.
    void rawAnswers() {
        m_server.setReply(
            QStringLiteral("/myzorq/raw"),
            Reply::json(QJsonObject{{"ok", false}, {"code", 1001}, {"msg", "expired"}}));
        const auto expired =
            runTask(m_client->postJSONDictionary(QStringLiteral("/raw"), {}, PathSuffix::none));
        QVERIFY(expired.value);
        QCOMPARE(expired.value->value("code").toInt(), 1001);
        QCOMPARE(expired.value->value("msg").toString(), QStringLiteral("expired"));
        QCOMPARE(m_authExpiredRuns, 0);

        // Text that is not JSON surfaces as the JSON reader's own error, not as an APIError.
        m_server.setReply(QStringLiteral("/myzorq/raw"), Reply::raw(200, "<html>", "text/html"));
        const auto html =
            runTask(m_client->getDictionary(QStringLiteral("/raw"), {}, PathSuffix::none));
        QVERIFY(html.errorAs<JSONReadError>());
        QVERIFY(!html.errorAs<APIError>());

        // Valid JSON that is not an object, whether array, number or string, fails with the fixed
        // not-an-object text.
        for (const QByteArray& body :
             {QByteArray("[1,2]"), QByteArray("42"), QByteArray("\"text\"")}) {
            m_server.setReply(QStringLiteral("/myzorq/raw"),
                              Reply::raw(200, body, "application/json"));
            const auto outcome =
                runTask(m_client->getDictionary(QStringLiteral("/raw"), {}, PathSuffix::none));
            QCOMPARE(outcome.errorAs<APIError>()->text(), QStringLiteral("响应不是 JSON 对象"));
        }

        // The HTTP status is checked before the body, so a valid object with status 403 still
        // fails as "HTTP 403".
        m_server.setReply(QStringLiteral("/myzorq/raw"), Reply::raw(403, "{}", "application/json"));
        const auto forbidden =
            runTask(m_client->getDictionary(QStringLiteral("/raw"), {}, PathSuffix::none));
        QCOMPARE(forbidden.errorAs<APIError>()->text(), QStringLiteral("HTTP 403"));
    }

    // An empty error column means the body comes back unchanged; otherwise the download fails with
    // that server-kind text.
    void downloadData_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error"); // empty: the body comes back

        // A zip Content-Type, a missing type, or a body starting with the zip signature
        // "PK\x03\x04" each returns the body as it is. The signature wins even over text/html.
        QTest::newRow("zip type, any bytes")
            << QByteArray("application/zip") << QByteArray("not a zip") << "";
        QTest::newRow("no type") << QByteArray() << QByteArray("<html>") << "";
        QTest::newRow("html with zip signature")
            << QByteArray("text/html") << QByteArray("PK\x03\x04rest") << "";
        // A text answer carrying one of these messages is shown trimmed of spaces and line ends,
        // markup included. Any other text gets the default text.
        QTest::newRow("text saying missing")
            << QByteArray("text/plain; charset=utf-8") << u"  安装包不存在\r\n"_qs.toUtf8()
            << u"安装包不存在"_qs;
        QTest::newRow("text saying failed")
            << QByteArray("text/html") << u"<p>下载失败</p>"_qs.toUtf8() << u"<p>下载失败</p>"_qs;
        // A character straddles byte 200: the text before it still counts.
        const QString shown = u"下载失败"_qs + QString(187, u'x');
        // shown is 4 three-byte characters plus 187 "x", so 199 bytes. The next character covers
        // bytes 199 to 201, so the first 200 bytes end inside it, and only the whole 199 bytes are
        // kept.
        QTest::newRow("text cut inside a character")
            << QByteArray("text/plain") << (shown + u"文件"_qs).toUtf8() << shown;
        QTest::newRow("other text")
            << QByteArray("text/plain") << QByteArray("oops") << u"安装包下载失败"_qs;
        // A JSON refusal shows its trimmed msg, or the short download-failed text when msg is
        // absent. JSON with ok true is not the package.
        QTest::newRow("json refusal")
            << QByteArray("application/json") << QByteArray(R"({"ok":false})") << u"下载失败"_qs;
        QTest::newRow("json refusal msg")
            << QByteArray("application/json;charset=UTF-8")
            << QByteArray(R"({"ok":0,"msg":" 无权限 "})") << u"无权限"_qs;
        QTest::newRow("json not refused") << QByteArray("application/json")
                                          << QByteArray(R"({"ok":true})") << u"安装包下载失败"_qs;
        // Too short for the zip signature: never a package, whatever the type.
        QTest::newRow("one byte") << QByteArray("text/plain") << QByteArray("x")
                                  << u"安装包下载失败"_qs;
        QTest::newRow("one byte, zip type")
            << QByteArray("application/zip") << QByteArray("P") << u"安装包下载失败"_qs;
        QTest::newRow("empty, no type") << QByteArray() << QByteArray() << u"安装包下载失败"_qs;
    }

    // Downloads go through the same "/myzorq" prefix, suffix and query building as API calls, and
    // every refusal is server-kind.
    void downloadData() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        m_server.setReply(QStringLiteral("/myzorq/mini/download.zorq_x"),
                          Reply::raw(200, body, contentType));
        const APIParams query{{"appId", "wx1"}};
        const auto outcome = runTask(
            m_client->downloadData(QStringLiteral("/mini/download"), query, PathSuffix::zorq));
        if (error.isEmpty()) {
            QVERIFY(outcome.value);
            QCOMPARE(*outcome.value, body);
        } else {
            const auto e = outcome.errorAs<APIError>();
            QVERIFY(e);
            QCOMPARE(e->kind(), APIError::Kind::server);
            QCOMPARE(e->text(), error);
        }
        QCOMPARE(onlyRequest().target, QByteArray("/myzorq/mini/download.zorq_x?appId=wx1"));
    }

    // Unlike downloadData, only a body that reads as an HTML page or as a refusal envelope fails.
    // Every other body, including broken JSON, one byte or binary data, is the resource.
    void downloadResource_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("html page") << QByteArray("  <html>denied</html>") << u"资源下载失败"_qs;
        // The 32nd byte falls inside a character of the message.
        QTest::newRow("refusal") << QByteArray(R"({"ok":false,"msg":"文件已过期"})")
                                 << u"文件已过期"_qs;
        // A head that is not valid UTF-8 is not read as a refusal, so the bytes come back
        // unchanged.
        QTest::newRow("invalid utf8 head") << QByteArray("\xff<html>") << "";
        // Leading whitespace is skipped before the check. A refusal without msg uses the short
        // default text.
        QTest::newRow("refusal no msg") << QByteArray("\n{\"ok\":false}") << u"下载失败"_qs;
        QTest::newRow("ok json is the resource") << QByteArray(R"({"ok":true})") << "";
        QTest::newRow("broken json") << QByteArray("{not json") << "";
        QTest::newRow("one byte") << QByteArray("<") << "";
        QTest::newRow("binary") << QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10) << "";
    }

    // The resource lives outside "/myzorq": downloadResource takes the full URL as given, with no
    // prefix or suffix added.
    void downloadResource() {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        m_server.setReply(QStringLiteral("/res/a.jpg"), Reply::raw(200, body, "image/jpeg"));
        QUrl url = m_server.baseUrl();
        url.setPath(QStringLiteral("/res/a.jpg"));
        const auto outcome = runTask(m_client->downloadResource(url));
        if (error.isEmpty()) {
            QVERIFY(outcome.value);
            QCOMPARE(*outcome.value, body);
        } else {
            QVERIFY(outcome.errorAs<APIError>());
            QCOMPARE(outcome.errorAs<APIError>()->text(), error);
        }
    }

    // Local file, Qt resource and relative URLs are all refused as invalidURL, whatever their
    // content.
    void downloadResourceRefusesNonWebURLs() {
        for (const QString& address :
             {QStringLiteral("file:///etc/passwd"), QStringLiteral("qrc:/x.png"),
              QStringLiteral("relative/path.png")}) {
            const auto outcome = runTask(m_client->downloadResource(QUrl(address)));
            QCOMPARE(outcome.errorAs<APIError>()->kind(), APIError::Kind::invalidURL);
        }
    }

    // The session cookie and the device headers are the server's own: a
    // download from another origin goes without them.
    void secretsGoOnlyToTheServersOrigins() {
        // Logging in stores the session cookie, which the first check confirms in the shared
        // store.
        m_server.setReply(QStringLiteral("/myzorq/login"),
                          Reply::success().withCookie("zorq_session", "tok"));
        runTask(m_client->postJSON<EmptyData>(QStringLiteral("/login"), {}, PathSuffix::none));
        QCOMPARE(CookieStore::shared().cookieHeader(),
                 std::optional<QString>(QStringLiteral("zorq_session=tok")));

        m_other.setReply(QStringLiteral("/f.bin"),
                         Reply::raw(200, "data", "application/octet-stream"));
        QUrl foreign = m_other.baseUrl();
        foreign.setPath(QStringLiteral("/f.bin"));
        // The download from the other origin succeeds, but sends neither the cookie nor any of the
        // five device headers.
        QCOMPARE(runTask(m_client->downloadResource(foreign)).value,
                 std::optional<QByteArray>("data"));
        auto request = m_other.requests().value(0);
        QVERIFY(!request.hasHeader("Cookie"));
        for (const char* name :
             {"zorq-imei", "zorq-clientid", "zorq-deviceinfo", "zorq-appversion", "zorq-cid"})
            QVERIFY2(!request.hasHeader(name), name);

        // The resource server is one of the server's origins.
        UserDefaults::setValue(QStringLiteral("kivo.resTarget"),
                               m_other.baseUrl().toString() + u'/');
        // The earlier request is dropped so that value(0) is the new download.
        m_other.clearRequests();
        runTask(m_client->downloadResource(foreign));
        request = m_other.requests().value(0);
        QCOMPARE(request.header("Cookie"), QByteArray("zorq_session=tok"));
        QVERIFY(request.hasHeader("zorq-imei"));
    }

    // The first hop, to the server's own origin, carries the cookie. The redirected hop, to the
    // other origin, carries neither the cookie nor zorq-imei.
    void redirectToAnotherOriginDropsSecrets() {
        m_server.setReply(QStringLiteral("/myzorq/login"),
                          Reply::success().withCookie("zorq_session", "tok"));
        runTask(m_client->postJSON<EmptyData>(QStringLiteral("/login"), {}, PathSuffix::none));

        QUrl target = m_other.baseUrl();
        target.setPath(QStringLiteral("/cdn/a.jpg"));
        m_server.setReply(QStringLiteral("/res/a.jpg"),
                          Reply::raw(302, {}).withHeader("Location", target.toEncoded()));
        m_other.setReply(QStringLiteral("/cdn/a.jpg"), Reply::raw(200, "jpeg", "image/jpeg"));
        QUrl start = m_server.baseUrl();
        start.setPath(QStringLiteral("/res/a.jpg"));
        const auto outcome = runTask(m_client->downloadResource(start));
        QCOMPARE(outcome.value, std::optional<QByteArray>("jpeg"));
        QCOMPARE(m_server.requests(QStringLiteral("/res/a.jpg")).value(0).header("Cookie"),
                 QByteArray("zorq_session=tok"));
        const auto hop = m_other.requests().value(0);
        QVERIFY(!hop.hasHeader("Cookie"));
        QVERIFY(!hop.hasHeader("zorq-imei"));
    }

    // Code 1002 with ok true still counts as an expired login. The hook must run on the
    // application's main thread while the request is still in flight.
    void authExpiredHandlerRunsOnMainThreadBeforeTheError() {
        m_server.setReply(QStringLiteral("/myzorq/chat/list"),
                          Reply::envelope(true, 1002, {}, QJsonObject{}));
        bool onMain = false;
        bool errorSeenByHandler = false;
        std::optional<APIError> thrown;
        // thrown is filled only after runTask returns, so the hook sees it empty unless it ran
        // after the error was delivered.
        m_client->onAuthExpired = [&] {
            onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
            errorSeenByHandler = thrown.has_value();
        };
        const auto outcome = runTask(
            m_client->postJSON<AnyJSON>(QStringLiteral("/chat/list"), {}, PathSuffix::none));
        thrown = outcome.errorAs<APIError>();
        QVERIFY(onMain);
        QVERIFY(!errorSeenByHandler);
        QCOMPARE(thrown->kind(), APIError::Kind::notLoggedIn);
    }
};

// Runs the slots under a QCoreApplication with no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestAPIClient)
#include "test_api_client.moc"
