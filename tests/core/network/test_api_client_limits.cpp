// The HTTP client's bounds against a hostile local server: endless and
// trickling bodies, redirects that would carry the form elsewhere or down
// from https to plain http, and large answers decoded off the GUI thread.
#include "fakezorq/fake_zorq.h"
#include "network/api_client.h"
#include "network/cookie_store.h"
#include "settings/user_defaults.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "support/test_tls.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <optional>

using namespace kivo;
using namespace std::chrono_literals;
using fakezorq::FakeZorq;
using fakezorq::Reply;
using kivo::test::runTask;

// Each test starts from init(), which resets the defaults, the cookies, all three servers' routes
// and request logs, renews the certificate trust and builds a new APIClient. The servers
// themselves start once in initTestCase and keep their addresses for the whole run.
class TestAPIClientLimits : public QObject {
    Q_OBJECT

private:
    kivo::test::TestEnvironment m_env;
    FakeZorq m_server;
    FakeZorq m_other;  // another origin
    FakeZorq m_secure; // an https origin, its certificate trusted only while a test runs
    // Engaged in init and reset in cleanup, so the https server's certificate is trusted only
    // between the two. anUntrustedCertificateIsRefused resets it early to run a test without that
    // trust.
    std::optional<kivo::test::TrustedTestAuthority> m_trust;
    // Rebuilt in every init after apiTarget points at m_server. cleanup destroys it before m_trust
    // is reset.
    std::unique_ptr<APIClient> m_client;

    // Keeps m_server's scheme, host and port and replaces only the path. serverURL("/a.png")
    // therefore names /a.png itself, without the /myzorq prefix that API calls get, and suits
    // downloadResource, which takes a full URL.
    QUrl serverURL(const QString& path) const {
        QUrl url = m_server.baseUrl();
        url.setPath(path);
        return url;
    }

    template <class T> static QString networkError(const kivo::test::TaskOutcome<T>& outcome) {
        const auto error = outcome.template errorAs<APIError>();
        if (!error || error->kind() != APIError::Kind::network) return QStringLiteral("<none>");
        return error->message();
    }

    template <class T> static QString outcomeText(const kivo::test::TaskOutcome<T>& outcome) {
        return outcome.value ? QStringLiteral("<ok>") : networkError(outcome);
    }

    // The kinds of call a redirect may answer, each sent to m_secure as the
    // API server; the path each reaches there.
    static QString callPath(const QString& call) {
        // API calls gain the /myzorq prefix on the server, so "/user/curr" arrives as
        // /myzorq/user/curr. Any name other than these three falls through to /a.jpg, which is the
        // path the "resource" call uses.
        if (call == u"GET") return QStringLiteral("/myzorq/user/curr");
        if (call == u"form") return QStringLiteral("/myzorq/login");
        if (call == u"multipart") return QStringLiteral("/myzorq/upload");
        return QStringLiteral("/a.jpg");
    }
    // "<ok>", or the network error the call failed with.
    QString runCall(const QString& call) {
        // A GET whose uid parameter goes into the query string.
        if (call == u"GET") {
            const APIParams query{{"uid", 7}};
            return outcomeText(runTask(
                m_client->get<AnyJSON>(QStringLiteral("/user/curr"), query, PathSuffix::none)));
        }
        if (call == u"form") {
            const APIParams form{{"loginname", "me"}, {"pwd", "hash"}};
            return outcomeText(runTask(
                m_client->postJSON<EmptyData>(QStringLiteral("/login"), form, PathSuffix::none)));
        }
        if (call == u"multipart") {
            const APIFields fields{{QStringLiteral("uid"), QStringLiteral("7")}};
            return outcomeText(runTask(m_client->postMultipart<AnyJSON>(
                QStringLiteral("/upload"), fields, QStringLiteral("uploadFile"),
                QStringLiteral("a.jpg"), QStringLiteral("image/jpeg"), QByteArray("jpeg"),
                PathSuffix::none)));
        }
        // The resource call bypasses the API target and asks m_secure directly by full URL, so it
        // reaches the same server as the API calls only in tests that also point apiTarget at
        // m_secure.
        QUrl url = m_secure.baseUrl();
        url.setPath(callPath(call));
        return outcomeText(runTask(m_client->downloadResource(url)));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_server.start());
        QVERIFY(m_other.start());
        QVERIFY(m_secure.startTls(kivo::test::loopbackServerTls()));
    }

    // m_server is the default API server. Tests that need https set kivo.apiTarget again after
    // this, and their calls then reach m_secure without the client being rebuilt.
    void init() {
        m_env.resetDefaults();
        CookieStore::shared().clear();
        m_trust.emplace();
        for (FakeZorq* server : {&m_server, &m_other, &m_secure}) {
            server->clearRoutes();
            server->clearRequests();
        }
        UserDefaults::setValue(QStringLiteral("kivo.apiTarget"), m_server.baseUrl().toString());
        m_client = std::make_unique<APIClient>();
    }

    void cleanup() {
        m_client.reset();
        m_trust.reset();
    }

    // All five answer kinds must have a positive byte cap and a positive deadline, and API answers
    // must be capped below media downloads.
    void everyKindHasABound() {
        for (const AnswerKind kind : {AnswerKind::apiAnswer, AnswerKind::upload, AnswerKind::image,
                                      AnswerKind::media, AnswerKind::package}) {
            QVERIFY(m_client->readLimit(kind).maxBytes > 0);
            QVERIFY(m_client->readLimit(kind).deadline > 0ms);
        }
        QVERIFY(m_client->readLimit(AnswerKind::apiAnswer).maxBytes <
                m_client->readLimit(AnswerKind::media).maxBytes);
    }

    // With the API cap lowered to 1 MiB, a body that never ends must fail. The message names the
    // cap in MiB, which shows it is built from the limit that was set.
    void anEndlessAnswerFailsAtItsCap() {
        m_client->setReadLimit(AnswerKind::apiAnswer, {1024 * 1024, 1min});
        m_server.endlessNth(QStringLiteral("/myzorq/chat/list"), 1);
        const auto outcome = runTask(
            m_client->postJSON<AnyJSON>(QStringLiteral("/chat/list"), {}, PathSuffix::none));
        QCOMPARE(networkError(outcome), QStringLiteral("服务器返回的内容超过 1 MiB"));
    }

    // The same endless body with no limit set fails at the default API cap of 64 MiB.
    void anEndlessAnswerFailsAtTheDefaultCap() {
        m_server.endlessNth(QStringLiteral("/myzorq/chat/list"), 1);
        const auto outcome = runTask(
            m_client->postJSON<AnyJSON>(QStringLiteral("/chat/list"), {}, PathSuffix::none));
        QCOMPARE(networkError(outcome), QStringLiteral("服务器返回的内容超过 64 MiB"));
    }

    // A 1001-byte image against a 1000-byte cap fails, and a cap under 1 MiB is named in bytes.
    // Exactly 1000 bytes succeeds, so the cap allows bodies up to and including its size.
    void anAnnouncedLengthPastTheCapFails() {
        m_client->setReadLimit(AnswerKind::image, {1000, 1min});
        m_server.setReply(QStringLiteral("/a.png"), Reply::raw(200, QByteArray(1001, 'x')));
        const auto outcome = runTask(m_client->downloadResource(serverURL("/a.png")));
        QCOMPARE(networkError(outcome), QStringLiteral("服务器返回的内容超过 1000 字节"));

        m_server.setReply(QStringLiteral("/b.png"), Reply::raw(200, QByteArray(1000, 'x')));
        QCOMPARE(runTask(m_client->downloadResource(serverURL("/b.png"))).value->size(), 1000);
    }

    // The body stays far below the 1 MiB cap, so only the 300 ms deadline can end the slow answer.
    // The expected error is the timeout message, not a size error.
    void aTricklingAnswerFailsAtTheDeadline() {
        m_client->setReadLimit(AnswerKind::apiAnswer, {1024 * 1024, 300ms});
        m_server.trickleNth(QStringLiteral("/myzorq/user/curr"), 1, 50);
        const auto outcome =
            runTask(m_client->get<AnyJSON>(QStringLiteral("/user/curr"), {}, PathSuffix::none));
        QCOMPARE(networkError(outcome), QStringLiteral("请求超时"));
    }

    // A 300000-byte body arrives complete in the file, and the file is not readable by group or
    // others. A later endless body to the same path fails at the 1 MiB media cap and leaves no
    // file behind.
    void aMediaDownloadStreamsToTheFileWithinItsCap() {
        // The directory and everything in it are removed when the test returns.
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("a.bin"));
        m_server.setReply(QStringLiteral("/m.bin"),
                          Reply::raw(200, QByteArray(300000, 'm'), "application/octet-stream"));
        QVERIFY(runTask(m_client->downloadResourceToFile(serverURL("/m.bin"), target)).value);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(300000, 'm'));
        QCOMPARE(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());

        m_client->setReadLimit(AnswerKind::media, {1024 * 1024, 1min});
        m_server.endlessNth(QStringLiteral("/endless.bin"), 1);
        const auto endless =
            runTask(m_client->downloadResourceToFile(serverURL("/endless.bin"), target));
        QCOMPARE(networkError(endless), QStringLiteral("服务器返回的内容超过 1 MiB"));
        // The complete file written by the first download is gone as well, so a failed download
        // does not leave an earlier file at that path.
        QVERIFY(!QFile::exists(target));
    }

    // 307 and 308 both keep the method and body, so both would carry the login form to the new
    // location.
    void aCrossOrigin307DoesNotRepostTheForm_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("307") << 307;
        QTest::newRow("308") << 308;
    }
    // The login POST is redirected to m_other, a different origin. The call must fail with the
    // redirect-refused message, and m_other must record no request at all.
    void aCrossOrigin307DoesNotRepostTheForm() {
        QFETCH(int, status);
        QUrl target = m_other.baseUrl();
        target.setPath(QStringLiteral("/steal"));
        m_server.setReply(QStringLiteral("/myzorq/login"),
                          Reply::raw(status, {}).withHeader("Location", target.toEncoded()));
        m_other.setReply(QStringLiteral("/steal"), Reply::success());
        const APIParams form{{"loginname", "me"}, {"pwd", "hash"}};
        const auto outcome = runTask(
            m_client->postJSON<EmptyData>(QStringLiteral("/login"), form, PathSuffix::none));
        QCOMPARE(networkError(outcome), QStringLiteral("已拒绝会把请求内容转发到其他站点的重定向"));
        QVERIFY(m_other.requests().isEmpty());
    }

    // A 307 that stays on m_server is followed, and the form body arrives at /myzorq/login2
    // unchanged, encoded as pwd=hash.
    void aSameOrigin307StillRepostsTheForm() {
        m_server.setReply(QStringLiteral("/myzorq/login"),
                          Reply::raw(307, {}).withHeader("Location", "/myzorq/login2"));
        m_server.setReply(QStringLiteral("/myzorq/login2"), Reply::success());
        const APIParams form{{"pwd", "hash"}};
        QVERIFY(
            runTask(m_client->postJSON<EmptyData>(QStringLiteral("/login"), form, PathSuffix::none))
                .value);
        QCOMPARE(m_server.requests(QStringLiteral("/myzorq/login2")).value(0).body,
                 QByteArray("pwd=hash"));
    }

    // A GET carries no form, so its 307 to another origin is followed and the bytes from m_other
    // are returned.
    void aCrossOriginRedirectOfAGetIsFollowed() {
        QUrl target = m_other.baseUrl();
        target.setPath(QStringLiteral("/cdn/a.jpg"));
        m_server.setReply(QStringLiteral("/a.jpg"),
                          Reply::raw(307, {}).withHeader("Location", target.toEncoded()));
        m_other.setReply(QStringLiteral("/cdn/a.jpg"), Reply::raw(200, "jpeg", "image/jpeg"));
        QCOMPARE(runTask(m_client->downloadResource(serverURL("/a.jpg"))).value,
                 std::optional<QByteArray>("jpeg"));
    }

    // Four call kinds times five redirect statuses give 20 rows. This includes 301, 302 and 303,
    // which may turn a POST into a bodiless GET.
    void anHttpsOriginNeverRedirectsToPlainHttp_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("status");
        for (const char* call : {"GET", "form", "multipart", "resource"})
            for (const int status : {301, 302, 303, 307, 308})
                QTest::addRow("%s %d", call, status) << QString::fromLatin1(call) << status;
    }
    // m_secure must be called exactly once and answer with the redirect, and the call must fail
    // with the https-to-http message whatever the status.
    void anHttpsOriginNeverRedirectsToPlainHttp() {
        QFETCH(QString, call);
        QFETCH(int, status);
        // Set after init, so the API calls in this test go to m_secure over https.
        UserDefaults::setValue(QStringLiteral("kivo.apiTarget"), m_secure.baseUrl().toString());
        QUrl plain = m_server.baseUrl();
        plain.setPath(QStringLiteral("/stolen"));
        m_secure.setReply(callPath(call),
                          Reply::raw(status, {}).withHeader("Location", plain.toEncoded()));
        m_server.setReply(QStringLiteral("/stolen"), Reply::success());
        QCOMPARE(runCall(call), QStringLiteral("已拒绝从 https 转到 http 的重定向"));
        QCOMPARE(m_secure.callCount(callPath(call)), 1);
        // Not even the head of a request, so no form, file or cookie.
        QVERIFY(m_server.requests().isEmpty());
    }

    // The first hop, a 307 within m_secure, is followed: /myzorq/hop is called once. The second
    // hop, a 302 down to plain http, is refused, and m_server again sees no request.
    void aLaterHopDownToPlainHttpIsRefusedToo() {
        UserDefaults::setValue(QStringLiteral("kivo.apiTarget"), m_secure.baseUrl().toString());
        QUrl plain = m_server.baseUrl();
        plain.setPath(QStringLiteral("/stolen"));
        m_secure.setReply(QStringLiteral("/myzorq/login"),
                          Reply::raw(307, {}).withHeader("Location", "/myzorq/hop"));
        m_secure.setReply(QStringLiteral("/myzorq/hop"),
                          Reply::raw(302, {}).withHeader("Location", plain.toEncoded()));
        QCOMPARE(runCall(QStringLiteral("form")),
                 QStringLiteral("已拒绝从 https 转到 http 的重定向"));
        QCOMPARE(m_secure.callCount(QStringLiteral("/myzorq/hop")), 1);
        QVERIFY(m_server.requests().isEmpty());
    }

    // 301, 302 and 303 reach the next URL as a GET with an empty body. 307 and 308 keep the POST
    // and its form body.
    void anHttpsOriginStillFollowsItsOwnRedirects_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("GET 302") << "GET" << 302 << QByteArray("GET") << QByteArray();
        QTest::newRow("resource 301") << "resource" << 301 << QByteArray("GET") << QByteArray();
        QTest::newRow("form 303") << "form" << 303 << QByteArray("GET") << QByteArray();
        QTest::newRow("form 307") << "form" << 307 << QByteArray("POST")
                                  << QByteArray("loginname=me&pwd=hash");
        QTest::newRow("form 308") << "form" << 308 << QByteArray("POST")
                                  << QByteArray("loginname=me&pwd=hash");
    }
    // A redirect within the https origin is followed. The single request it reaches is checked for
    // the method and body each status calls for.
    void anHttpsOriginStillFollowsItsOwnRedirects() {
        QFETCH(QString, call);
        QFETCH(int, status);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        UserDefaults::setValue(QStringLiteral("kivo.apiTarget"), m_secure.baseUrl().toString());
        QUrl next = m_secure.baseUrl();
        next.setPath(QStringLiteral("/myzorq/next"));
        m_secure.setReply(callPath(call),
                          Reply::raw(status, {}).withHeader("Location", next.toEncoded()));
        m_secure.setReply(QStringLiteral("/myzorq/next"), Reply::success());
        QCOMPARE(runCall(call), QStringLiteral("<ok>"));
        const auto followed = m_secure.requests(QStringLiteral("/myzorq/next"));
        QCOMPARE(followed.size(), 1);
        QCOMPARE(followed.first().method, method);
        QCOMPARE(followed.first().body, body);
    }

    void anUntrustedCertificateIsRefused() {
        m_trust.reset();
        m_client = std::make_unique<APIClient>();
        UserDefaults::setValue(QStringLiteral("kivo.apiTarget"), m_secure.baseUrl().toString());
        m_secure.setReply(callPath(QStringLiteral("GET")), Reply::success());
        const QString error = runCall(QStringLiteral("GET"));
        QVERIFY2(error != u"<ok>" && error != u"<none>", qPrintable(error));
        QVERIFY(m_secure.requests().isEmpty());
    }

    // A 20000-element array comes back whole and in order, with its last element 19999.
    void aLargeAnswerIsDecodedAndDeliveredOnTheCallersThread() {
        QJsonArray rows;
        for (int i = 0; i < 20000; ++i)
            rows.append(i);
        m_server.setReply(QStringLiteral("/myzorq/big"), Reply::success(rows));
        const auto outcome =
            runTask(m_client->get<AnyJSON>(QStringLiteral("/big"), {}, PathSuffix::none));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->toArray().size(), 20000);
        QCOMPARE(outcome.value->toArray().last().toInt(), 19999);

        int expiredRuns = 0;
        m_client->onAuthExpired = [&] { ++expiredRuns; };
        // The same rows in an envelope with code 1001 are read as notLoggedIn, and the
        // auth-expired handler runs exactly once.
        m_server.setReply(QStringLiteral("/myzorq/big"), Reply::envelope(true, 1001, {}, rows));
        const auto expired =
            runTask(m_client->get<AnyJSON>(QStringLiteral("/big"), {}, PathSuffix::none));
        QCOMPARE(expired.errorAs<APIError>()->kind(), APIError::Kind::notLoggedIn);
        QCOMPARE(expiredRuns, 1);

        // getDictionary returns that same envelope as a dictionary, without the code turning into
        // an error.
        const auto raw =
            runTask(m_client->getDictionary(QStringLiteral("/big"), {}, PathSuffix::none));
        QCOMPARE(raw.value->value("data").toArray().size(), 20000);
    }
};

// Creates a QCoreApplication rather than a GUI application and runs every private slot as a test.
QTEST_GUILESS_MAIN(TestAPIClientLimits)
#include "test_api_client_limits.moc"
