// The catalogue's shared helpers: the MIME table, the answer readers and the
// version check against the local server.
#include "config/app_config.h"
#include "network/api/api_helpers.h"
#include "network/api/api_system.h"
#include "network/api_client.h"
#include "storage/app_cache.h"
#include "support/api_fixture.h"
#include "support/json_literals.h"
#include "support/task_runner.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace kivo;
using fakezorq::Reply;
using kivo::test::apiErrorKind;
using kivo::test::apiErrorText;
using kivo::test::jsonObject;
using kivo::test::jsonValue;
using kivo::test::runTask;

namespace {

// This row type gives dedupeById a public id field.
struct Identified {
    qint64 id = 0;
    QString tag;
    bool operator==(const Identified&) const = default;
};

// This row type exposes its id through an id() call instead, so both ways of reading an id are
// exercised.
struct IdentifiedByCall {
    QString key;
    const QString& id() const { return key; }
    bool operator==(const IdentifiedByCall&) const = default;
};

} // namespace

class TestAPIHelpers : public QObject {
    Q_OBJECT

private:
    kivo::test::APIFixture m_fx;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fx.start()); }
    void init() { m_fx.reset(); }

    // The type comes from the extension after the last dot in the last path component, matched
    // case-insensitively. Unknown extensions such as gz, names with no dot, dots only in a folder
    // name and an empty extension all give the caller's fallback.
    void mimeTypeByExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("upper-case jpg") << "IMG_1.JPG"
                                        << "image/jpeg";
        QTest::newRow("jpeg") << "a.jpeg"
                              << "image/jpeg";
        QTest::newRow("png") << "a.png"
                             << "image/png";
        QTest::newRow("m4a") << "voice.m4a"
                             << "audio/mp4";
        QTest::newRow("mov") << "clip.MOV"
                             << "video/quicktime";
        QTest::newRow("amr") << "v.amr"
                             << "audio/amr";
        QTest::newRow("zip") << "pkg.zip"
                             << "application/zip";
        QTest::newRow("gz falls back") << "a.tar.gz"
                                       << "fallback/x";
        QTest::newRow("no dot") << "README"
                                << "fallback/x";
        QTest::newRow("dot in a folder only") << "dir.png/file"
                                              << "fallback/x";
        QTest::newRow("trailing dot") << "a."
                                      << "fallback/x";
    }
    void mimeTypeByExtension() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(api::mimeType(name, QStringLiteral("fallback/x")), expected);
    }

    void iceServers_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("expected");
        // Text urls are split on commas and trimmed. A numeric credential is dropped while the
        // username stays.
        QTest::newRow("text urls, text user, numeric credential")
            << QByteArray("{\"urls\": \"turn:a:3478, stun:b\", \"username\": \"u\", "
                          "\"credential\": 5}")
            << QByteArray("[{\"urls\":[\"turn:a:3478\",\"stun:b\"],\"username\":\"u\"}]");
        // "url" is accepted as a single address. The entry with an empty urls list and the bare
        // number 7 are both dropped.
        QTest::newRow("list of mixed entries")
            << QByteArray("[{\"url\": \"stun:x\"}, {\"urls\": []}, 7]")
            << QByteArray("[{\"urls\":[\"stun:x\"]}]");
        QTest::newRow("text payload") << QByteArray("\"stun:x\"") << QByteArray("[]");
        // When both keys are present, "iceServers" is read and "list" is ignored.
        QTest::newRow("standard key first")
            << QByteArray("{\"iceServers\": [{\"urls\": [\"turn:y\"], \"credential\": \"c\"}], "
                          "\"list\": [{\"urls\": \"stun:z\"}]}")
            << QByteArray("[{\"credential\":\"c\",\"urls\":[\"turn:y\"]}]");
        QTest::newRow("list key") << QByteArray("{\"list\": [{\"urls\": \"stun:z\"}]}")
                                  << QByteArray("[{\"urls\":[\"stun:z\"]}]");
        // "a,,\t ,b" yields a, "", b. The empty piece between the two commas is dropped, while the
        // tab-and-space piece is trimmed to an empty string and kept.
        QTest::newRow("blank piece stays empty, empty pieces go")
            << QByteArray("{\"urls\": \"a,,\\t ,b\"}")
            << QByteArray("[{\"urls\":[\"a\",\"\",\"b\"]}]");
        // A list with a non-text element counts as having no urls, so the whole entry goes.
        QTest::newRow("url list holding a number has no urls")
            << QByteArray("{\"urls\": [\"a\", 1]}") << QByteArray("[]");
        // An empty "urls" text is taken over "url", leaving no addresses, so the entry is dropped.
        QTest::newRow("urls text wins over url")
            << QByteArray("{\"urls\": \"\", \"url\": \"stun:q\"}") << QByteArray("[]");
    }
    void iceServers() {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, expected);
        QCOMPARE(QJsonValue(api::normalizeICEServers(jsonValue(payload))), jsonValue(expected));
    }

    // The order tried is plain text, a number as text, then an object's url, src and path, also
    // under "data". An empty url moves on to the next key. Anything else gives nothing.
    void uploadURL_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("text") << QByteArray("\"/up/a.jpg\"") << "/up/a.jpg";
        QTest::newRow("number") << QByteArray("42") << "42";
        QTest::newRow("object url") << QByteArray("{\"url\": \"u\", \"path\": \"p\"}") << "u";
        QTest::newRow("empty url goes on") << QByteArray("{\"url\": \"\", \"src\": \"s\"}") << "s";
        QTest::newRow("data text") << QByteArray("{\"data\": \"d\"}") << "d";
        QTest::newRow("data object path only")
            << QByteArray("{\"data\": {\"path\": \"/p.png\"}}") << "/p.png";
        QTest::newRow("nothing") << QByteArray("{\"data\": {\"x\": 1}}") << "";
        QTest::newRow("list") << QByteArray("[\"a\"]") << "";
    }
    void uploadURL() {
        QFETCH(QByteArray, payload);
        QFETCH(QString, expected);
        QCOMPARE(api::extractUploadURL(jsonValue(payload)),
                 expected.isEmpty() ? std::nullopt : std::optional<QString>(expected));
    }

    // Order is kept and only the first row of each id survives: 1a, 2b, 3d.
    void dedupeKeepsTheFirstOfEachId() {
        const QList<Identified> rows{{1, "a"}, {2, "b"}, {1, "c"}, {3, "d"}, {2, "e"}};
        QCOMPARE(api::dedupeById(rows), (QList<Identified>{{1, "a"}, {2, "b"}, {3, "d"}}));
        const QList<IdentifiedByCall> keyed{{"x"}, {"y"}, {"x"}};
        QCOMPARE(api::dedupeById(keyed), (QList<IdentifiedByCall>{{"x"}, {"y"}}));
    }

    // A flag is true only for true, 1 or "1". The value 2 and a missing key are false.
    void flags_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QByteArray("{\"f\": true}") << true;
        QTest::newRow("false") << QByteArray("{\"f\": false}") << false;
        QTest::newRow("one") << QByteArray("{\"f\": 1}") << true;
        QTest::newRow("text one") << QByteArray("{\"f\": \"1\"}") << true;
        QTest::newRow("two") << QByteArray("{\"f\": 2}") << false;
        QTest::newRow("missing") << QByteArray("{}") << false;
    }
    void flags() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, expected);
        QCOMPARE(api::profileFlag(jsonObject(answer), "f"), expected);
    }

    // When the answer's "installed" is false or 0, that decides the result even against an
    // installed pack. With no field, the pack's own flag is used, or false without a pack. The
    // text "yes" gives true here.
    void packInstalledReadsTheAnswerThenThePack() {
        EmjPack installed;
        installed.id = 1;
        installed.installed = true;
        QCOMPARE(api::packInstalled(jsonObject("{\"installed\": false}"), installed), false);
        QCOMPARE(api::packInstalled(jsonObject("{\"installed\": 0}"), installed), false);
        QCOMPARE(api::packInstalled(jsonObject("{\"installed\": 1}"), std::nullopt), true);
        QCOMPARE(api::packInstalled(jsonObject("{\"installed\": \"yes\"}"), installed), true);
        QCOMPARE(api::packInstalled(jsonObject("{}"), installed), true);
        QCOMPARE(api::packInstalled(jsonObject("{}"), std::nullopt), false);
    }

    // hasMorePages(answer, count, pageSize): without hasMore, a full page (20 of 20) means more
    // and 19 does not. An explicit hasMore overrides both ways. A non-object answer uses the count
    // rule. hasMoreNotices applies the same rule with a page of 20.
    void morePages() {
        QVERIFY(api::hasMorePages(jsonValue("{}"), 20, 20));
        QVERIFY(!api::hasMorePages(jsonValue("{}"), 19, 20));
        QVERIFY(!api::hasMorePages(jsonValue("{\"hasMore\": false}"), 20, 20));
        QVERIFY(api::hasMorePages(jsonValue("{\"hasMore\": \"1\"}"), 0, 20));
        QVERIFY(!api::hasMorePages(jsonValue("{\"hasMore\": 0}"), 30, 20));
        QVERIFY(api::hasMorePages(jsonValue("[]"), 5, 5));
        QVERIFY(api::hasMoreNotices(jsonValue("{}"), 20));
        QVERIFY(!api::hasMoreNotices(jsonValue("{}"), 19));
        QVERIFY(api::hasMoreNotices(jsonValue("{\"hasMore\": true}"), 0));
    }

    // A relative url is joined onto kivo.resTarget. updateflag "1" counts. Only forceflag 1
    // forces, so 2 does not. A blank url is none. An https url is trimmed and kept, while a plain
    // http one is refused. A numeric version 3 becomes "3". A non-object gives all-false.
    void versionCheck_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("hasUpdate");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("url"); // empty: none
        QTest::newRow("inner data, relative url on the resource server")
            << QByteArray("{\"data\": {\"updateflag\": 1, \"version\": \"2.0\", "
                          "\"url\": \"/pkg/kivo.deb\"}}")
            << true << false << "2.0"
            << "https://res.example.com/pkg/kivo.deb";
        QTest::newRow("text flag, force 2")
            << QByteArray("{\"updateflag\": \"1\", \"forceflag\": 2}") << true << false << ""
            << "";
        QTest::newRow("blank url")
            << QByteArray("{\"forceflag\": 1, \"url\": \"  \"}") << false << true << ""
            << "";
        QTest::newRow("https url unchanged")
            << QByteArray("{\"url\": \" https://dl.example.com/k.deb \", \"version\": 3}") << false
            << false << "3"
            << "https://dl.example.com/k.deb";
        QTest::newRow("plain http url refused")
            << QByteArray("{\"updateflag\": 1, \"url\": \"http://dl.example.com/k.deb\"}") << true
            << false << ""
            << "";
        QTest::newRow("not an object") << QByteArray("[1]") << false << false << ""
                                       << "";
    }
    void versionCheck() {
        QFETCH(QByteArray, data);
        QFETCH(bool, hasUpdate);
        QFETCH(bool, force);
        QFETCH(QString, version);
        QFETCH(QString, url);
        // This must be set before the call so that the relative url in the first row resolves
        // against it.
        UserDefaults::setValue(QStringLiteral("kivo.resTarget"),
                               QStringLiteral("https://res.example.com"));
        m_fx.server.setReply(m_fx.route("/sys/version", PathSuffix::zorq),
                             Reply::success(jsonValue(data)));
        const auto outcome = runTask(APIService::checkAppVersion());
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->hasUpdate, hasUpdate);
        QCOMPARE(outcome.value->force, force);
        QCOMPARE(outcome.value->version.value_or(QString()), version);
        QCOMPARE(outcome.value->downloadURL,
                 url.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(url)));
        // The query always carries type=4 and the running app's own version.
        QCOMPARE(m_fx.sent(), QList<QByteArray>{"GET /myzorq/sys/version.zorq_x?type=4&version=" +
                                                AppConfig::appVersion().toUtf8()});
    }

    void versionCheckHasNoFallback() {
        m_fx.server.setReply(m_fx.route("/sys/version", PathSuffix::zorq), Reply::raw(404, "no"));
        const auto outcome = runTask(APIService::checkAppVersion());
        QCOMPARE(apiErrorText(outcome), QStringLiteral("HTTP 404"));
        QCOMPARE(m_fx.sent().size(), 1);
    }

    // The path contains %20 and the file name has a space. The second call returns the same local
    // file without any request, which shows the cache is keyed on this url and name.
    void chatResourceIsDownloadedOnceIntoTheMediaCache() {
        const QUrl url(m_fx.server.baseUrl().toString() + QStringLiteral("/res/pic%201.jpg"));
        const QByteArray image("\xFF\xD8\xFF\xE0 jpeg body");
        m_fx.server.setReply(QStringLiteral("/res/pic%201.jpg"),
                             Reply::raw(200, image, "image/jpeg"));
        const QString name = QStringLiteral("pic 1.jpg");
        const auto first = runTask(APIService::downloadChatResource(url, name));
        QVERIFY(first.value);
        QVERIFY(first.value->isLocalFile());
        QFile file(first.value->toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), image);
        QVERIFY(file.fileName().startsWith(AppCache::mediaDir()));
        QCOMPARE(m_fx.sent(), QList<QByteArray>{"GET /res/pic%201.jpg"});

        const auto second = runTask(APIService::downloadChatResource(url, name));
        QCOMPARE(second.value, first.value);
        QCOMPARE(m_fx.sent().size(), 1);
    }

    // A download cut off or past its bound leaves nothing in the media
    // folder: no partial file, no file under the name.
    void aCutOrEndlessChatResourceLeavesNoFile() {
        const QUrl cut(m_fx.server.baseUrl().toString() + QStringLiteral("/res/cut.m4a"));
        m_fx.server.setReply(QStringLiteral("/res/cut.m4a"),
                             Reply::raw(200, QByteArray(5000, 'a'), "audio/mp4"));
        // The first request to this path is cut off partway through its 5000 bytes.
        m_fx.server.resetNth(QStringLiteral("/res/cut.m4a"), 1);
        QVERIFY(runTask(APIService::downloadChatResource(cut, "cut.m4a")).error);
        const QUrl endless(m_fx.server.baseUrl().toString() + QStringLiteral("/res/endless.m4a"));
        m_fx.server.setReply(QStringLiteral("/res/endless.m4a"), Reply::raw(200, "a", "audio/mp4"));
        m_fx.server.endlessNth(QStringLiteral("/res/endless.m4a"), 1);
        // The media read limit is lowered to 1 MiB only for the endless download, then restored
        // before any check. A failed check therefore cannot leave the smaller limit in place for
        // later tests.
        APIClient::shared().setReadLimit(AnswerKind::media, {1024 * 1024, std::chrono::minutes(1)});
        const auto outcome = runTask(APIService::downloadChatResource(endless, "endless.m4a"));
        APIClient::shared().setReadLimit(AnswerKind::media, defaultReadLimit(AnswerKind::media));
        QCOMPARE(apiErrorText(outcome), QStringLiteral("服务器返回的内容超过 1 MiB"));
        // Temporary ".download-*" files and any file ending in either name are searched for,
        // including hidden ones. None may remain.
        const QStringList left =
            QDir(AppCache::mediaDir())
                .entryList({QStringLiteral(".download-*"), QStringLiteral("*cut.m4a"),
                            QStringLiteral("*endless.m4a")},
                           QDir::AllEntries | QDir::Hidden | QDir::System);
        QCOMPARE(left, QStringList());
    }

    // The size a message declared bounds its download, with a small
    // allowance, below the type's cap; past it the download fails like any
    // other and leaves no file.
    void aChatResourceIsHeldToItsDeclaredSize_data() {
        QTest::addColumn<QByteArray>("body"); // empty: endless
        QTest::addColumn<qint64>("declared");
        QTest::addColumn<QString>("error"); // empty: saved
        // The bound is the declared size plus kDeclaredSizeAllowance. For example, 100000 declared
        // plus the allowance is the largest body that is saved, and one byte more fails.
        const QString pastBound =
            QStringLiteral("服务器返回的内容超过 %1 字节").arg(100000 + kDeclaredSizeAllowance);
        QTest::newRow("endless") << QByteArray() << qint64(100000) << pastBound;
        QTest::newRow("announced past the bound")
            << QByteArray(100001 + kDeclaredSizeAllowance, 'a') << qint64(100000) << pastBound;
        QTest::newRow("within the allowance")
            << QByteArray(100000 + kDeclaredSizeAllowance, 'a') << qint64(100000) << QString();
        QTest::newRow("no size declared: the type's cap")
            << QByteArray(300000, 'a') << qint64(0) << QString();
    }

    void aChatResourceIsHeldToItsDeclaredSize() {
        QFETCH(QByteArray, body);
        QFETCH(qint64, declared);
        QFETCH(QString, error);
        // The "endless" row (tag starting with 'e') gets its own path. The other rows use the body
        // size, so each row downloads from a distinct URL.
        const QString path =
            QStringLiteral("/res/%1.m4a")
                .arg(QTest::currentDataTag()[0] == 'e' ? QStringLiteral("endless")
                                                       : QString::number(body.size()));
        const QUrl url(m_fx.server.baseUrl().toString() + path);
        m_fx.server.setReply(path, Reply::raw(200, body, "audio/mp4"));
        // An empty body marks the endless case, where the server keeps sending.
        if (body.isEmpty()) m_fx.server.endlessNth(path, 1);
        const auto outcome = runTask(APIService::downloadChatResource(
            url, QStringLiteral("clip.m4a"), declared ? std::optional(declared) : std::nullopt));
        if (error.isEmpty()) {
            QVERIFY(outcome.value);
            QFile saved(outcome.value->toLocalFile());
            QVERIFY(saved.open(QIODevice::ReadOnly));
            // The saved file has exactly the body's length, so nothing was cut at the allowance
            // edge.
            QCOMPARE(saved.size(), body.size());
            return;
        }
        QCOMPARE(apiErrorText(outcome), error);
        const QStringList left =
            QDir(AppCache::mediaDir())
                .entryList({QStringLiteral(".download-*"), QStringLiteral("*clip.m4a")},
                           QDir::AllEntries | QDir::Hidden | QDir::System);
        QCOMPARE(left, QStringList());
    }

    // A 404 comes back as "HTTP 404". An empty 200 body fails with AppCache::Error and leaves no
    // cached file under that url and name.
    void chatResourceFailuresReachTheCaller() {
        const QUrl url(m_fx.server.baseUrl().toString() + QStringLiteral("/res/gone.png"));
        m_fx.server.setReply(QStringLiteral("/res/gone.png"), Reply::raw(404, "gone"));
        QCOMPARE(apiErrorText(runTask(APIService::downloadChatResource(url, "gone.png"))),
                 QStringLiteral("HTTP 404"));
        m_fx.server.setReply(QStringLiteral("/res/gone.png"), Reply::raw(200, "", "image/png"));
        const auto empty = runTask(APIService::downloadChatResource(url, "gone.png"));
        QVERIFY(empty.errorAs<AppCache::Error>());
        QVERIFY(!AppCache::existingMediaFile(url, "gone.png"));
    }
};

QTEST_GUILESS_MAIN(TestAPIHelpers)
#include "test_api_helpers.moc"
