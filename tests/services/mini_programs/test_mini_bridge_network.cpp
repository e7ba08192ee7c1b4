// The bridge's network calls from a real page against two loopback
// servers: where the session cookie goes, bodies and answers, bounds, and
// the files uploads may read and downloads write.

#include "config/app_config.h"
#include "services/mini_programs/mini_bridge_network.h"
#include "settings/user_defaults.h"
#include "storage/secret_store.h"
#include "support/mini_runtime_fixture.h"
#include "support/web_engine_test.h"

#include <QTest>

using namespace kivo;
using fakezorq::FakeZorq;
using fakezorq::RecordedRequest;
using fakezorq::Reply;

namespace {

// Program id the network tests run under; the per-program download folder is derived from it.
const QString kNetworkApp = QStringLiteral("kivo.test.network");

// Result object of a reply, or an empty object when no reply arrived, so the comparisons fail by
// value instead of dereferencing an empty optional.
QJsonObject resultOf(const std::optional<QJsonObject>& reply) {
    return reply ? reply->value(QStringLiteral("result")).toObject() : QJsonObject();
}

// errMsg of the result; empty when there was no reply.
QString errorOf(const std::optional<QJsonObject>& reply) {
    return resultOf(reply).value(QStringLiteral("errMsg")).toString();
}

} // namespace

// One fixture with its API server, plus a second server at another origin. The other server lets
// the tests see which requests carry the session cookie and which redirects are followed.
class TestMiniBridgeNetwork : public QObject {
    Q_OBJECT

    test::MiniRuntimeFixture m_mini;
    FakeZorq m_other;

    // Absolute URL on the other server.
    QString otherUrl(const QString& path) const { return m_other.baseUrl().toString() + path; }
    // Absolute URL on the API server. Unlike a relative url it does not pick up the /myzorq
    // prefix, which is why uploads to it are checked under "/up".
    QString apiUrl(const QString& path) const { return m_mini.server.baseUrl().toString() + path; }

    void openPackage() {
        QVERIFY(m_mini.open(kNetworkApp, {{QStringLiteral("index.html"), test::recordingPage()}}));
    }

    // A file in the download folder, as a page would have it.
    static QString downloaded(const QString& name, const QByteArray& bytes) {
        // The file lies inside this program's own download folder, the only place uploads may read
        // from.
        const QString path = MiniBridgeNetwork::downloadFolder(kNetworkApp) + u'/' + name;
        test::MiniFixture::makeFile(path, bytes);
        return path;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_mini.start());
        QVERIFY(m_other.start());
    }

    // Each test starts clean. Both servers forget their routes and requests, their default bodies
    // differ ({"other":true} and {"api":true}) so a result shows which server answered, the token
    // is reset, old downloads are removed, and the limits go back to their defaults.
    void init() {
        m_mini.reset();
        m_other.clearRoutes();
        m_other.clearRequests();
        m_other.setDefaultReply(Reply::json(QJsonObject{{"other", true}}));
        m_mini.server.setDefaultReply(Reply::json(QJsonObject{{"api", true}}));
        // The token t1 is what reaches the API server as the cookie zorq_session=t1.
        SecretStore::setValue(QString::fromLatin1(CookieStore::tokenKey), QStringLiteral("t1"));
        QDir(MiniBridgeNetwork::downloadRoot()).removeRecursively();
        m_mini.limits = MiniNetworkLimits();
    }

    void cleanup() { m_mini.runtime.reset(); }

    // A relative url goes under the API prefix, a url starting with "/" starts from the server
    // root, and blanks around a url are trimmed.
    void addressesResolveAgainstTheServer_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("path");
        QTest::newRow("below the API prefix") << "mini/echo"
                                              << "/myzorq/mini/echo";
        QTest::newRow("from the root") << "/raw/echo"
                                       << "/raw/echo";
        QTest::newRow("blanks around") << "  mini/echo  "
                                       << "/myzorq/mini/echo";
    }

    void addressesResolveAgainstTheServer() {
        QFETCH(QString, url);
        QFETCH(QString, path);
        openPackage();
        // No method and no data are given, so the request is a plain GET.
        const auto answer = m_mini.call(QStringLiteral("request"), {{"url", url}});
        QCOMPARE(resultOf(answer), (QJsonObject{{"statusCode", 200},
                                                {"data", QJsonObject{{"api", true}}},
                                                {"errMsg", "request:ok"}}));
        // Exactly one request reached the resolved path. It is a GET, carries the session cookie
        // and has the default JSON content type.
        const auto requests = m_mini.server.requests(path);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().method, QByteArray("GET"));
        QCOMPARE(requests.first().header("Cookie"), QByteArray("zorq_session=t1"));
        QCOMPARE(requests.first().header("Content-Type"),
                 QByteArray("application/json; charset=UTF-8"));
        // None of the API client's headers.
        QVERIFY(!requests.first().hasHeader("X-Requested-With"));
    }

    void theCookieGoesOnlyToTheApiOrigin() {
        openPackage();
        // A request to the other server carries no cookie.
        m_mini.call(QStringLiteral("request"), {{"url", otherUrl(QStringLiteral("/x"))}},
                    QStringLiteral("a"));
        QCOMPARE(m_other.requests(QStringLiteral("/x")).size(), 1);
        QVERIFY(!m_other.requests(QStringLiteral("/x")).first().hasHeader("Cookie"));
        // Same host, another port: another origin.
        QUrl sameHost = m_other.baseUrl();
        sameHost.setHost(QStringLiteral("localhost"));
        UserDefaults::setValue(QString::fromLatin1(AppConfig::kApiTargetKey),
                               QStringLiteral("http://localhost:%1").arg(m_mini.server.httpPort()));
        m_mini.call(QStringLiteral("request"), {{"url", sameHost.toString() + "/y"}},
                    QStringLiteral("b"));
        QVERIFY(!m_other.requests(QStringLiteral("/y")).first().hasHeader("Cookie"));
        // Answers plant no cookie for later calls.
        m_other.setReply(QStringLiteral("/z"), Reply::json(QJsonObject()).withCookie("s", "1"));
        m_mini.call(QStringLiteral("request"), {{"url", otherUrl(QStringLiteral("/z"))}},
                    QStringLiteral("c"));
        m_mini.call(QStringLiteral("request"), {{"url", otherUrl(QStringLiteral("/z"))}},
                    QStringLiteral("d"));
        QVERIFY(!m_other.requests(QStringLiteral("/z")).last().hasHeader("Cookie"));
    }

    void aRedirectAwayFromTheApiIsNotFollowed() {
        openPackage();
        // A 302 from the API origin pointing at the other server: the call still gets a reply, but
        // /landed is never requested.
        m_mini.server.setReply(QStringLiteral("/myzorq/away"),
                               Reply::raw(302, "").withHeader(
                                   "Location", otherUrl(QStringLiteral("/landed")).toUtf8()));
        const auto answer = m_mini.call(QStringLiteral("request"), {{"url", "away"}});
        QVERIFY(answer);
        QCOMPARE(m_mini.server.callCount(QStringLiteral("/myzorq/away")), 1);
        QCOMPARE(m_other.callCount(QStringLiteral("/landed")), 0);
        // Without the cookie a redirect is followed.
        m_other.setReply(QStringLiteral("/hop"),
                         Reply::raw(302, "").withHeader(
                             "Location", otherUrl(QStringLiteral("/landed")).toUtf8()));
        // From a non-API origin the redirect is followed, and the result is the other server's
        // default body.
        QCOMPARE(
            resultOf(m_mini.call(QStringLiteral("request"),
                                 {{"url", otherUrl(QStringLiteral("/hop"))}}, QStringLiteral("h")))
                .value("data"),
            QJsonValue(QJsonObject{{"other", true}}));
    }

    // Each row pairs the options with the method and body the server received. The method is
    // upper-cased, and GET and DELETE send no body. Strings are sent as they are, objects and
    // arrays as compact JSON, numbers as text, and true as "1".
    void bodiesFollowTheMethod_data() {
        QTest::addColumn<QJsonObject>("options");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("GET ignores data")
            << QJsonObject{{"data", QJsonObject{{"a", 1}}}} << QByteArray("GET") << QByteArray();
        QTest::newRow("text") << QJsonObject{{"method", "POST"}, {"data", "a=1&b"}}
                              << QByteArray("POST") << QByteArray("a=1&b");
        QTest::newRow("object") << QJsonObject{{"method", "post"}, {"data", QJsonObject{{"a", 1}}}}
                                << QByteArray("POST") << QByteArray(R"({"a":1})");
        QTest::newRow("array") << QJsonObject{{"method", "PUT"}, {"data", QJsonArray{1, "x"}}}
                               << QByteArray("PUT") << QByteArray(R"([1,"x"])");
        QTest::newRow("integer") << QJsonObject{{"method", "PATCH"}, {"data", 3}}
                                 << QByteArray("PATCH") << QByteArray("3");
        QTest::newRow("fraction") << QJsonObject{{"method", "POST"}, {"data", 1.5}}
                                  << QByteArray("POST") << QByteArray("1.5");
        QTest::newRow("true") << QJsonObject{{"method", "POST"}, {"data", true}}
                              << QByteArray("POST") << QByteArray("1");
        QTest::newRow("DELETE sends none") << QJsonObject{{"method", "delete"}, {"data", "x"}}
                                           << QByteArray("DELETE") << QByteArray();
    }

    void bodiesFollowTheMethod() {
        QFETCH(QJsonObject, options);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        openPackage();
        // Every row goes to the relative url echo, which resolves to /myzorq/echo.
        options.insert(QStringLiteral("url"), QStringLiteral("echo"));
        QVERIFY(m_mini.call(QStringLiteral("request"), options));
        const auto request = m_mini.server.requests(QStringLiteral("/myzorq/echo")).value(0);
        QCOMPARE(request.method, method);
        QCOMPARE(request.body, body);
        // Data never ends up in the query string, not even for GET.
        QCOMPARE(request.query, QByteArray());
    }

    void headersComeLastButCannotBreakTheRequest() {
        openPackage();
        // A given Content-Type replaces the default JSON one, and numbers are sent as text. A
        // value containing CR/LF, a name containing a space, and a boolean value are all dropped
        // rather than sent.
        const QJsonObject headers{{"Content-Type", "text/plain"},
                                  {"X-Count", 2},
                                  {"X-Bad", "a\r\nInjected: 1"},
                                  {"Bad Name", "x"},
                                  {"X-Flag", true}};
        m_mini.call(QStringLiteral("request"), {{"url", "h"}, {"header", headers}});
        const auto request = m_mini.server.requests(QStringLiteral("/myzorq/h")).value(0);
        QCOMPARE(request.header("Content-Type"), QByteArray("text/plain"));
        QCOMPARE(request.header("X-Count"), QByteArray("2"));
        QVERIFY(!request.hasHeader("X-Bad") && !request.hasHeader("Injected"));
        QVERIFY(!request.hasHeader("X-Flag"));
        // A method containing CR/LF and spaces is refused with "method invalid" before any request
        // is made.
        QCOMPARE(errorOf(m_mini.call(QStringLiteral("request"),
                                     {{"url", "h"}, {"method", "GET /x HTTP/1.1\r\nHost: y"}},
                                     QStringLiteral("m"))),
                 QStringLiteral("method invalid"));
    }

    void answersAreParsedOrKeptAsText_data() {
        QTest::addColumn<Reply>("answer");
        QTest::addColumn<QJsonObject>("result");
        // A JSON object surrounded by blanks is parsed into an object.
        QTest::newRow("object with blanks")
            << Reply::raw(200, "  {\"a\":1}\n", "application/json")
            << QJsonObject{
                   {"statusCode", 200}, {"data", QJsonObject{{"a", 1}}}, {"errMsg", "request:ok"}};
        // A bare number is not turned into JSON; data stays the string "42".
        QTest::newRow("bare number")
            << Reply::raw(200, "42", "application/json")
            << QJsonObject{{"statusCode", 200}, {"data", "42"}, {"errMsg", "request:ok"}};
        // A non-2xx status still gives request:ok. The HTML body is kept as text with its leading
        // blank.
        QTest::newRow("404 page") << Reply::raw(404, " <html>nf</html>", "text/html")
                                  << QJsonObject{{"statusCode", 404},
                                                 {"data", " <html>nf</html>"},
                                                 {"errMsg", "request:ok"}};
        // A body that does not decode as UTF-8 leaves data as an empty string while the call still
        // succeeds.
        QTest::newRow("not UTF-8")
            << Reply::raw(200, "\xff\xfe", "text/plain")
            << QJsonObject{{"statusCode", 200}, {"data", ""}, {"errMsg", "request:ok"}};
    }

    void answersAreParsedOrKeptAsText() {
        QFETCH(Reply, answer);
        QFETCH(QJsonObject, result);
        openPackage();
        m_mini.server.setReply(QStringLiteral("/myzorq/r"), answer);
        QCOMPARE(resultOf(m_mini.call(QStringLiteral("request"), {{"url", "r"}})), result);
    }

    void badAddressesAndEndlessAnswersFail() {
        // 64 << 10 is 65 536 bytes, the cap on an answer for this test.
        m_mini.limits.maxAnswerBytes = 64 << 10;
        openPackage();
        // A url of only blanks counts as missing, just like having no url at all.
        QCOMPARE(errorOf(m_mini.call(QStringLiteral("request"), {{"url", "   "}})),
                 QStringLiteral("url required"));
        QCOMPARE(errorOf(m_mini.call(QStringLiteral("request"), {}, QStringLiteral("n"))),
                 QStringLiteral("url required"));
        // The answer from this route passes the 64 KiB cap, so the call fails with "response too
        // large" instead of reading on.
        m_mini.server.endlessNth(QStringLiteral("/myzorq/endless"), 1);
        QCOMPARE(errorOf(m_mini.call(QStringLiteral("request"), {{"url", "endless"}},
                                     QStringLiteral("e"))),
                 QStringLiteral("response too large"));
    }

    // With at most two calls in flight, three requests that the server answers slowly are posted
    // together. The third may reach the server only after at least one reply has been sent, and
    // the in-flight count is zero afterwards.
    void atMostAFewCallsRunAtOnce() {
        m_mini.limits.maxInFlight = 2;
        openPackage();
        int repliesWhenThirdArrived = -1;
        QSignalSpy replies(&m_mini.runtime->page(), &MiniWebPage::replySent);
        // Records how many replies had been sent when slow3 reached the server.
        connect(&m_mini.server, &FakeZorq::requestReceived, this,
                [&](const RecordedRequest& request) {
                    if (request.path == "/myzorq/slow3") repliesWhenThirdArrived = replies.count();
                });
        for (int i = 1; i <= 3; ++i) {
            const QString path = QStringLiteral("/myzorq/slow%1").arg(i);
            m_mini.server.delayNth(path, 1, 400);
            m_mini.post(
                QStringLiteral(R"({"api":"request","id":"s%1","options":{"url":"slow%1"}})").arg(i),
                false);
        }
        // Every call is answered in the end, the queued one included.
        for (const char* id : {"s1", "s2", "s3"})
            QVERIFY(m_mini.replyTo(QString::fromLatin1(id)));
        QVERIFY(repliesWhenThirdArrived >= 1);
        // Once all three are answered, nothing is left counted as in flight.
        QCOMPARE(m_mini.bridge().network().inFlight(), 0);
    }

    void uploadsReadOnlyDownloadedFiles() {
        openPackage();
        const QString inside = downloaded(QStringLiteral("dl_1"), "bytes");
        // A symlink inside the download folder that points outside it.
        QVERIFY(QFile::link(QStringLiteral("/etc/passwd"),
                            MiniBridgeNetwork::downloadFolder(kNetworkApp) + "/passwd-link"));
        // Each of these fails as "file not found": an absolute path elsewhere, a path climbing out
        // with "..", the symlink, the folder itself, and a missing file. None of them reaches the
        // server.
        const QStringList refused{QStringLiteral("/etc/passwd"),
                                  MiniBridgeNetwork::downloadFolder(kNetworkApp) + "/../../secret",
                                  MiniBridgeNetwork::downloadFolder(kNetworkApp) + "/passwd-link",
                                  MiniBridgeNetwork::downloadFolder(kNetworkApp),
                                  MiniBridgeNetwork::downloadFolder(kNetworkApp) + "/missing"};
        int n = 0;
        for (const QString& path : refused)
            QCOMPARE(
                errorOf(m_mini.call(QStringLiteral("uploadFile"),
                                    {{"url", apiUrl(QStringLiteral("/up"))}, {"filePath", path}},
                                    QStringLiteral("r%1").arg(++n))),
                QStringLiteral("file not found"));
        QCOMPARE(m_mini.server.callCount(QStringLiteral("/up")), 0);
        // With a valid file, a relative url and a file: url are still refused for uploads.
        for (const QString& url : {QStringLiteral("up"), QStringLiteral("file:///tmp/x")})
            QCOMPARE(errorOf(m_mini.call(QStringLiteral("uploadFile"),
                                         {{"url", url}, {"filePath", inside}},
                                         QStringLiteral("u%1").arg(++n))),
                     QStringLiteral("url/filePath required"));
        const auto sent = m_mini.call(QStringLiteral("uploadFile"),
                                      {{"url", apiUrl(QStringLiteral("/up"))},
                                       {"filePath", QStringLiteral("file://") + inside}},
                                      QStringLiteral("ok"));
        // Upload answers keep the body as text, not as parsed JSON.
        QCOMPARE(resultOf(sent), (QJsonObject{{"statusCode", 200},
                                              {"data", R"({"api":true})"},
                                              {"errMsg", "uploadFile:ok"}}));
        const auto request = m_mini.server.requests(QStringLiteral("/up")).value(0);
        QCOMPARE(request.header("Cookie"), QByteArray("zorq_session=t1"));
        // A single multipart part named "file", carrying the file's base name and its exact bytes.
        const auto parts = request.multipartParts();
        QCOMPARE(parts.size(), 1);
        QCOMPARE(parts.first().name, QStringLiteral("file"));
        QCOMPARE(parts.first().fileName, QStringLiteral("dl_1"));
        QCOMPARE(parts.first().data, QByteArray("bytes"));
        // Elsewhere the cookie stays home.
        m_mini.call(QStringLiteral("uploadFile"),
                    {{"url", otherUrl(QStringLiteral("/up"))}, {"filePath", inside}},
                    QStringLiteral("other"));
        // The upload to the other origin went out without a cookie.
        QVERIFY(!m_other.requests(QStringLiteral("/up")).value(0).hasHeader("Cookie"));
    }

    void multipartBytesAreExact() {
        openPackage();
        // A file name with a quote and a newline, and file content containing CR LF, dashes and a
        // NUL byte.
        const QString name = QStringLiteral("a\"b\n.txt");
        // The explicit length 7 keeps the NUL and the byte after it.
        const QString path = downloaded(name, QByteArray("\r\n--x\0y", 7));
        m_mini.call(
            QStringLiteral("uploadFile"),
            {{"url", apiUrl(QStringLiteral("/up"))}, {"filePath", path}, {"name", "f\"\r\nield"}});
        // The boundary ends in m_mini.now, so the expected body can be rebuilt exactly.
        const QByteArray boundary = "----ZorqMp" + QByteArray::number(m_mini.now);
        // In both the field name and the file name, quote, CR and LF become %22, %0D and %0A. The
        // content goes in unchanged, followed by CRLF and the closing boundary.
        const QByteArray expected = "--" + boundary + "\r\n" +
                                    "Content-Disposition: form-data; name=\"f%22%0D%0Aield\"; "
                                    "filename=\"a%22b%0A.txt\"\r\n" +
                                    "Content-Type: application/octet-stream\r\n\r\n" +
                                    QByteArray("\r\n--x\0y", 7) + "\r\n--" + boundary + "--\r\n";
        const auto request = m_mini.server.requests(QStringLiteral("/up")).value(0);
        QCOMPARE(request.body, expected);
        QCOMPARE(request.header("Content-Type"),
                 QByteArray("multipart/form-data; boundary=") + boundary);
    }

    void downloadsAreKeptPrivatelyUnderDistinctNames() {
        openPackage();
        m_mini.server.setReply(QStringLiteral("/f"), Reply::raw(200, "one", "text/plain"));
        // /g answers 404, yet the download still succeeds and keeps the 404 body.
        m_mini.server.setReply(QStringLiteral("/g"), Reply::raw(404, "missing", "text/plain"));
        const auto first =
            m_mini.call(QStringLiteral("downloadFile"), {{"url", apiUrl(QStringLiteral("/f"))}},
                        QStringLiteral("1"));
        // The same millisecond again.
        const auto second =
            m_mini.call(QStringLiteral("downloadFile"), {{"url", apiUrl(QStringLiteral("/g"))}},
                        QStringLiteral("2"));
        // Downloads are named dl_ followed by the clock value. A second one at the same clock
        // value gets "_2", so it does not overwrite the first.
        const QString stem =
            MiniBridgeNetwork::downloadFolder(kNetworkApp) + "/dl_" + QString::number(m_mini.now);
        QCOMPARE(resultOf(first),
                 (QJsonObject{
                     {"statusCode", 200}, {"tempFilePath", stem}, {"errMsg", "downloadFile:ok"}}));
        QCOMPARE(resultOf(second), (QJsonObject{{"statusCode", 404},
                                                {"tempFilePath", stem + "_2"},
                                                {"errMsg", "downloadFile:ok"}}));
        QFile one(stem);
        QVERIFY(one.open(QIODevice::ReadOnly));
        QCOMPARE(one.readAll(), QByteArray("one"));
        // Downloaded files are not readable by group or others.
        QCOMPARE(one.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QFile two(stem + "_2");
        QVERIFY(two.open(QIODevice::ReadOnly));
        QCOMPARE(two.readAll(), QByteArray("missing"));
        // No cookie rides along.
        QVERIFY(!m_mini.server.requests(QStringLiteral("/f")).value(0).hasHeader("Cookie"));
    }

    // Each program downloads into a folder of its own and can upload only
    // from there: another program's download is no file to it.
    void aProgramUploadsOnlyItsOwnDownloads() {
        m_mini.server.setReply(QStringLiteral("/f"), Reply::raw(200, "bytes", "text/plain"));
        // Opens the given program, downloads /f and returns the temp path, or an empty string if
        // the open failed.
        const auto download = [this](const QString& app) {
            if (!m_mini.open(app, {{QStringLiteral("index.html"), test::recordingPage()}}))
                return QString();
            return resultOf(m_mini.call(QStringLiteral("downloadFile"),
                                        {{"url", apiUrl(QStringLiteral("/f"))}}))
                .value(QStringLiteral("tempFilePath"))
                .toString();
        };
        const QString first = download(kNetworkApp);
        // Opening the second program replaces the first runtime, so the uploads below run as
        // kivo.test.other.
        const QString second = download(QStringLiteral("kivo.test.other"));
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        // The two downloads sit in different folders.
        QVERIFY(QFileInfo(first).absolutePath() != QFileInfo(second).absolutePath());
        const auto upload = [this](const QString& path, const QString& id) {
            return errorOf(m_mini.call(QStringLiteral("uploadFile"),
                                       {{"url", apiUrl(QStringLiteral("/up"))}, {"filePath", path}},
                                       id));
        };
        // The first program's file is outside the current program's folder, so it counts as not
        // found.
        QCOMPARE(upload(first, QStringLiteral("theirs")), QStringLiteral("file not found"));
        QCOMPARE(upload(second, QStringLiteral("mine")), QStringLiteral("uploadFile:ok"));
        // Only the current program's own file reached the server.
        QCOMPARE(m_mini.server.callCount(QStringLiteral("/up")), 1);
    }

    // A program's downloads together stay within its total: a download that
    // would pass it fails with a clear error and leaves nothing, the files
    // kept so far stay, and another program has a total of its own.
    void downloadsOfAProgramStayWithinItsTotal() {
        // The total is 100 KiB, with files of 40 KiB and 20 KiB: 40 + 40 = 80 KiB, which leaves
        // exactly 20 KiB.
        m_mini.limits.maxDownloadTotalBytes = 100 << 10;
        const QString full = QStringLiteral("小程序下载空间已满");
        m_mini.server.setReply(QStringLiteral("/k"),
                               Reply::raw(200, QByteArray(40 << 10, 'k'), "text/plain"));
        m_mini.server.setReply(QStringLiteral("/s"),
                               Reply::raw(200, QByteArray(20 << 10, 's'), "text/plain"));
        m_mini.server.endlessNth(QStringLiteral("/e"), 1);
        int n = 0;
        const auto download = [this, &n](const QString& path) {
            return errorOf(m_mini.call(QStringLiteral("downloadFile"), {{"url", apiUrl(path)}},
                                       QStringLiteral("d%1").arg(++n)));
        };
        const QString folder = MiniBridgeNetwork::downloadFolder(kNetworkApp);
        // Counts the files kept in this program's folder.
        const auto kept = [&folder] { return QDir(folder).entryList(QDir::Files).size(); };
        openPackage();
        QCOMPARE(download(QStringLiteral("/k")), QStringLiteral("downloadFile:ok"));
        QCOMPARE(download(QStringLiteral("/k")), QStringLiteral("downloadFile:ok"));
        // Cut where the room ends, and refused by its announced length.
        QCOMPARE(download(QStringLiteral("/e")), full);
        QCOMPARE(download(QStringLiteral("/k")), full);
        // Only the two successful downloads remain on disk.
        QCOMPARE(kept(), 2);
        // What fits exactly is taken; then nothing more is even asked for.
        QCOMPARE(download(QStringLiteral("/s")), QStringLiteral("downloadFile:ok"));
        // With 40 + 40 + 20 = 100 KiB used, the next /k fails without a request; the server counts
        // three /k calls out of four attempts.
        QCOMPARE(download(QStringLiteral("/k")), full);
        QCOMPARE(m_mini.server.callCount(QStringLiteral("/k")), 3);
        QCOMPARE(kept(), 3);

        // Another program has its own total, so it can download even though this one is full.
        QVERIFY(m_mini.open(QStringLiteral("kivo.test.other"),
                            {{QStringLiteral("index.html"), test::recordingPage()}}));
        QCOMPARE(download(QStringLiteral("/k")), QStringLiteral("downloadFile:ok"));
        // Once the program's files are cleared away, it has its room back.
        QVERIFY(QDir(folder).removeRecursively());
        openPackage();
        // Reopened after its folder was removed, this program can download 40 KiB again.
        QCOMPARE(download(QStringLiteral("/k")), QStringLiteral("downloadFile:ok"));
    }

    void downloadsOfOtherSchemesOrPastTheBoundFail() {
        // A 64 KiB cap applies to a single download.
        m_mini.limits.maxDownloadBytes = 64 << 10;
        openPackage();
        // A file URL, a relative url and an ftp URL all fail as "url required". Each url also
        // serves as its call id.
        for (const QString& url : {QStringLiteral("file:///etc/passwd"), QStringLiteral("relative"),
                                   QStringLiteral("ftp://127.0.0.1/x")})
            QCOMPARE(errorOf(m_mini.call(QStringLiteral("downloadFile"), {{"url", url}}, url)),
                     QStringLiteral("url required"));
        // The answer from this route passes the 64 KiB cap and fails as "response too large".
        m_mini.server.endlessNth(QStringLiteral("/big"), 1);
        QCOMPARE(
            errorOf(m_mini.call(QStringLiteral("downloadFile"),
                                {{"url", apiUrl(QStringLiteral("/big"))}}, QStringLiteral("b"))),
            QStringLiteral("response too large"));
        // Nothing half-written stays.
        QCOMPARE(QDir(MiniBridgeNetwork::downloadFolder(kNetworkApp)).entryList(QDir::Files),
                 QStringList());
    }
};

// Test entry point that sets up what a web engine test needs before running the slots.
KIVO_WEB_ENGINE_TEST_MAIN(TestMiniBridgeNetwork)
#include "test_mini_bridge_network.moc"
