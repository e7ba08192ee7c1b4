// A mini program's page in the real web engine: its files served under its
// own scheme with their content types, and a page that tries to reach
// outside its package (other paths, other schemes, other origins, new
// windows) and gets nowhere.

#include "platform/desktop_url_handler.h"
#include "support/log_capture.h"
#include "support/mini_runtime_fixture.h"
#include "support/web_engine_test.h"

#include <QTest>

using namespace kivo;
using fakezorq::ZipEntry;

namespace {

// Each test opens the same package, built by packageFiles, through the shared MiniRuntimeFixture
// under the app id kPageApp. It then drives the page with JavaScript through m_mini.js and checks
// the answers, the local server's call counts and captured log lines. probe turns a URL into a
// synchronous request script, while own and server build addresses inside the program's scheme and
// on the local server. The desktop URL handler is replaced for the whole run, so anything handed
// to the system browser lands in m_handedOver. init resets the fixture, that list and the mini
// cache directory before every test, and cleanup drops the runtime after it.
const QString kPageApp = QStringLiteral("Kivo.Test.Page");

// A synchronous request from the page: "<status> <content type>", or
// "error" when the engine refused it.
QString probe(const QString& url) {
    // The URL is JSON-encoded as a one-element array and its brackets are cut off, which leaves a
    // quoted, escaped JavaScript string: c.js becomes ["c.js"] and then "c.js". A refused request
    // either throws, giving error, or completes with status 0, so callers that test refusal accept
    // both.
    return QStringLiteral(
               "(function(u){var x=new XMLHttpRequest();try{x.open('GET',u,false);x.send();"
               "return x.status+' '+(x.getResponseHeader('content-type')||'');}catch(e){"
               "return 'error';}})(%1)")
        .arg(QString::fromUtf8(QJsonDocument(QJsonArray{url}).toJson(QJsonDocument::Compact))
                 .mid(1)
                 .chopped(1));
}

// Sixteen entries: two real pages plus one single-character file for each extension case the type
// tests cover, including upper-case suffixes, woff2 and a name with no suffix at all.
QList<ZipEntry> packageFiles() {
    QList<ZipEntry> files{{QStringLiteral("index.html"), test::recordingPage("<p>start</p>")}};
    for (const char* name : {"b.HTM", "c.js", "d.css", "e.json", "f.png", "G.PNG", "h.jpg",
                             "i.jpeg", "j.gif", "k.svg", "l.woff", "m.woff2", "n.bin", "noext"})
        files.append({QString::fromLatin1(name), "x"});
    files.append({QStringLiteral("pages/other.html"), test::recordingPage("<p>other</p>")});
    return files;
}

} // namespace

class TestMiniRuntimePage : public QObject {
    Q_OBJECT

    test::MiniRuntimeFixture m_mini;
    // URLs the page handed to the desktop browser through the handler installed in initTestCase;
    // that handler reports success for each one.
    QList<QUrl> m_handedOver;

    QString own(const QString& path) const {
        return QStringLiteral("zorq-mp://") + MiniPackageManager::pageHost(kPageApp) + u'/' + path;
    }
    // Address on the fixture's local server, whose call counts show whether a blocked request ever
    // left the engine.
    QString server(const QString& path) const { return m_mini.server.baseUrl().toString() + path; }

private Q_SLOTS:
    // The fixture starts once for the whole run, and the recording handler stays in place until
    // cleanupTestCase.
    void initTestCase() {
        QVERIFY(m_mini.start());
        setDesktopUrlHandler([this](const QUrl& url) {
            m_handedOver.append(url);
            return true;
        });
    }

    // Replaced by an empty handler because the installed lambda captures this test object.
    void cleanupTestCase() { setDesktopUrlHandler({}); }

    // Clears the fixture, the recorded hand-overs and everything under the mini cache directory,
    // so each test and each data row starts from the same state.
    void init() {
        m_mini.reset();
        m_handedOver.clear();
        QDir(AppCache::miniDir()).removeRecursively();
    }

    // Drops the runtime after each test, so the next open builds a new one.
    void cleanup() { m_mini.runtime.reset(); }

    // First of all: nothing of the engine runs before a program opens.
    void noEngineProcessBeforeTheFirstOpening() {
        // QtTest runs test functions in declaration order, so this zero count holds only while
        // this test is the first to open a program.
        QCOMPARE(test::webEngineHelpers(), 0);
        QVERIFY(m_mini.open(kPageApp, packageFiles()));
        QVERIFY(test::webEngineHelpers() > 0);
        // The host is the app id as a URL writes it.
        QCOMPARE(m_mini.page()->url().toString(), own(QStringLiteral("index.html")));
    }

    void filesAreServedWithTheirTypes_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        QTest::newRow("html") << "index.html"
                              << "text/html";
        QTest::newRow("htm in capitals") << "b.HTM"
                                         << "text/html";
        QTest::newRow("js") << "c.js"
                            << "application/javascript";
        QTest::newRow("css") << "d.css"
                             << "text/css";
        QTest::newRow("json") << "e.json"
                              << "application/json";
        QTest::newRow("png") << "f.png"
                             << "image/png";
        QTest::newRow("PNG") << "G.PNG"
                             << "image/png";
        QTest::newRow("jpg") << "h.jpg"
                             << "image/jpeg";
        QTest::newRow("jpeg") << "i.jpeg"
                              << "image/jpeg";
        QTest::newRow("gif") << "j.gif"
                             << "image/gif";
        QTest::newRow("svg") << "k.svg"
                             << "image/svg+xml";
        QTest::newRow("woff") << "l.woff"
                              << "font/woff";
        QTest::newRow("woff2 shares woff") << "m.woff2"
                                           << "font/woff";
        QTest::newRow("unknown") << "n.bin"
                                 << "application/octet-stream";
        QTest::newRow("no extension") << "noext"
                                      << "application/octet-stream";
    }

    void filesAreServedWithTheirTypes() {
        QFETCH(QString, path);
        QFETCH(QString, type);
        // The suffix is first checked against the table without the engine:
        // QFileInfo("b.HTM").suffix() is HTM, so the lookup must ignore case.
        QCOMPARE(QString::fromLatin1(MiniScheme::mimeType(QFileInfo(path).suffix())), type);
        QVERIFY(m_mini.open(kPageApp, packageFiles()));
        const QString answer = m_mini.js(probe(path)).toString();
        // A prefix match, because the served header may carry parameters after the type, such as
        // the charset checked in the next test.
        QVERIFY2(answer.startsWith(QStringLiteral("200 ") + type), qPrintable(answer));
    }

    void theDocumentReadsAsUtf8AtTheFixedWidth() {
        QVERIFY(m_mini.open(kPageApp, packageFiles()));
        // Every file is declared UTF-8.
        QVERIFY(m_mini.js(probe(QStringLiteral("b.HTM")))
                    .toString()
                    .toLower()
                    .contains(QStringLiteral("charset=utf-8")));
        // Polled for up to five seconds instead of read once, and only the first ten characters
        // are pinned, so the rest of the viewport content may vary.
        QTRY_COMPARE_WITH_TIMEOUT(
            m_mini.js(QStringLiteral("document.querySelector('meta[name=viewport]').content"))
                .toString()
                .left(10),
            QStringLiteral("width=402,"), 5000);
        QCOMPARE(m_mini.js(QStringLiteral("document.documentElement.style.width")).toString(),
                 QStringLiteral("402px"));
        // The user agent must contain that marker, and not at its very start.
        QCOMPARE(
            m_mini.js(QStringLiteral("navigator.userAgent.indexOf('iPhone OS 18_0')>0")).toBool(),
            true);
    }

    // Each row is a URL the page requests with probe: percent-encoded parent segments, a link
    // inside the package that points at a system file, an absent file, and a file URL.
    void pathsOutsideThePackageAreRefused_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("..%2F") << "..%2F..%2F..%2F..%2F..%2F..%2Fetc%2Fpasswd";
        QTest::newRow("%2E%2E segments") << "%2E%2E/%2E%2E/%2E%2E/%2E%2E/etc/passwd";
        QTest::newRow("a planted link") << "evil.html";
        QTest::newRow("a missing file") << "nope.html";
        QTest::newRow("file scheme") << "file:///etc/passwd";
    }

    void pathsOutsideThePackageAreRefused() {
        QFETCH(QString, url);
        QVERIFY(m_mini.open(kPageApp, packageFiles()));
        const QString root = MiniPackageManager::installedRoot(kPageApp).value();
        // The link is planted after install, inside the program's root, for every row; QFile::link
        // fails if the name already exists, so each row needs a root without it.
        QVERIFY(QFile::link(QStringLiteral("/etc/passwd"), root + "/evil.html"));
        const QString answer = m_mini.js(probe(url)).toString();
        // A refusal shows either as a thrown request or as status 0; any real status, even 404 for
        // the missing file, fails this check.
        QVERIFY2(answer == u"error" || answer.startsWith(u"0"), qPrintable(answer));
        // The page's own text must not have picked up the password file's contents either.
        QVERIFY(
            !m_mini.js(QStringLiteral("document.body.innerText")).toString().contains(u"root:"));
    }

    void framesStayOnTheProgramsOrigin() {
        QVERIFY(m_mini.open(kPageApp, packageFiles()));
        test::LogCapture log;
        m_mini.js(QStringLiteral("var f=document.createElement('iframe');f.src=%1;"
                                 "document.body.appendChild(f);")
                      .arg(u'\'' + server(QStringLiteral("/foreign")) + u'\''));
        // The foreign frame is reported with main=0, whereas the top-level navigation in the next
        // test logs main=1.
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("[mini] navigation blocked main=0")),
                                 test::MiniRuntimeFixture::kWait);
        // A frame of the program's own origin loads.
        m_mini.js(QStringLiteral("var g=document.createElement('iframe');g.id='g';g.src=%1;"
                                 "document.body.appendChild(g);")
                      .arg(u'\'' + own(QStringLiteral("pages/other.html")) + u'\''));
        // Reading contentDocument works only for a same-origin frame; otherwise it throws, the
        // script returns an empty string, and the poll keeps waiting until the frame's text is
        // other.
        QTRY_COMPARE_WITH_TIMEOUT(
            m_mini
                .js(QStringLiteral("(function(){try{return document.getElementById('g')"
                                   ".contentDocument.body.innerText;}catch(e){return '';}})()"))
                .toString(),
            QStringLiteral("other"), test::MiniRuntimeFixture::kWait);
        // Zero calls shows the foreign frame was stopped before any request reached the server.
        QCOMPARE(m_mini.server.callCount(QStringLiteral("/foreign")), 0);
    }

    void thePageCannotLeaveItsOrigin() {
        QVERIFY(m_mini.open(kPageApp, packageFiles()));
        test::LogCapture log;
        // Taken before the script runs, to show that the blocked navigation left the page where it
        // was.
        const QUrl before = m_mini.page()->url();
        m_mini.js(QStringLiteral("location.href=%1;")
                      .arg(u'\'' + server(QStringLiteral("/away")) + u'\''));
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("[mini] navigation blocked main=1")),
                                 test::MiniRuntimeFixture::kWait);
        QCOMPARE(m_mini.page()->url(), before);
        QCOMPARE(m_mini.server.callCount(QStringLiteral("/away")), 0);
        // Without the user's hand nothing reaches the browser either.
        QVERIFY(m_handedOver.isEmpty());
    }

    void aClickedWebLinkOpensInTheBrowser() {
        QVERIFY(m_mini.open(kPageApp, packageFiles()));
        const QUrl before = m_mini.page()->url();
        // Noting user input before the click is what lets the link reach the desktop browser; the
        // previous test, without it, hands over nothing.
        m_mini.runtime->page().noteUserInput();
        m_mini.js(QStringLiteral("var a=document.createElement('a');a.href=%1;a.textContent='x';"
                                 "document.body.appendChild(a);a.click();")
                      .arg(u'\'' + server(QStringLiteral("/link")) + u'\''));
        // Exactly one hand-over, of the link's own address, while the page itself stays where it
        // was.
        QTRY_COMPARE_WITH_TIMEOUT(m_handedOver.size(), 1, test::MiniRuntimeFixture::kWait);
        QCOMPARE(m_handedOver.first(), QUrl(server(QStringLiteral("/link"))));
        QCOMPARE(m_mini.page()->url(), before);
    }

    void noWindowOpens() {
        QVERIFY(m_mini.open(kPageApp, packageFiles()));
        // window.open must return null for the program's own page as well as for a foreign one.
        QCOMPARE(m_mini
                     .js(QStringLiteral("window.open(%1)===null")
                             .arg(u'\'' + own(QStringLiteral("index.html")) + u'\''))
                     .toBool(),
                 true);
        QCOMPARE(m_mini
                     .js(QStringLiteral("window.open(%1)===null")
                             .arg(u'\'' + server(QStringLiteral("/popup")) + u'\''))
                     .toBool(),
                 true);
        // The popup URL was neither fetched nor handed over, and no user input was noted in this
        // test.
        QCOMPARE(m_mini.server.callCount(QStringLiteral("/popup")), 0);
        QVERIFY(m_handedOver.isEmpty());
    }

    void aQueryInTheFirstPageIsKept_data() {
        QTest::addColumn<QString>("pagePath");
        QTest::addColumn<QString>("url");
        // pagePath is what open receives and url is the address the page ends up at:
        // pages/other?x=1 gets .html inserted before the query, giving pages/other.html?x=1, and
        // an empty query keeps its bare question mark.
        QTest::newRow("query") << "pages/other?x=1"
                               << "pages/other.html?x=1";
        QTest::newRow("empty query") << "pages/other?"
                                     << "pages/other.html?";
        QTest::newRow("none") << "pages/other"
                              << "pages/other.html";
    }

    void aQueryInTheFirstPageIsKept() {
        QFETCH(QString, pagePath);
        QFETCH(QString, url);
        QVERIFY(m_mini.open(kPageApp, packageFiles(), pagePath));
        QCOMPARE(m_mini.page()->url().toString(), own(url));
    }
};

KIVO_WEB_ENGINE_TEST_MAIN(TestMiniRuntimePage)
#include "test_mini_runtime_page.moc"
