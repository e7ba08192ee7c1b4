// The article web views in the real web engine, offscreen, with their
// pictures from the local server: no engine before the first HTML article,
// a hostile article that runs nothing and goes nowhere, a fragment that
// grows with its picture, a like that does not reload, a document too large
// for an inline load, and the wheel over a fragment.

#include "config/app_config.h"
#include "fakezorq/demo_official_accounts.h"
#include "fakezorq/demo_pictures.h"
#include "platform/desktop_url_handler.h"
#include "services/store/official_accounts/mp_article_state.h"
#include "services/store/official_accounts_store.h"
#include "services/web/article_web_page.h"
#include "services/web/article_web_profile.h"
#include "settings/user_defaults.h"
#include "support/official_accounts_fixture.h"
#include "views/official_account/mp_article_body_view.h"
#include "views/official_account/mp_article_document_web_view.h"
#include "views/official_account/mp_html_view.h"
#include "views/official_account/mp_passthrough_web_view.h"
#include "views/official_account/sheets/mp_article_reader_sheet.h"
#include "views/web/engine_web_views.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <unistd.h>

using namespace kivo;
using namespace kivo::test;
using fakezorq::DemoOfficialAccounts;
using fakezorq::Reply;

namespace {

// One timeout for every wait on the web engine, 20 seconds.
constexpr int kWait = 20000;
// The article and like paths on the local server; setReply on kArticle replaces the article the
// reader fetches.
const QString kArticle = QStringLiteral("/myzorq/mp/app/article.zorq_x");
const QString kLike = QStringLiteral("/myzorq/mp/app/articleLike.zorq_x");
// The hostile article's id and its count of 4×4 pictures; the test later checks that the requests
// for those pictures stayed within ArticleWebPage::kMaxSubresources.
constexpr qint64 kHostileId = 7777;
constexpr int kHostileImages = 1000;

// Child processes of this program whose command line names the engine.
int engineProcesses() {
    // Walks /proc and counts direct children of this process whose command line contains
    // "QtWebEngineProcess"; grandchildren are not counted.
    int found = 0;
    // Our own pid as text, compared below with each process's parent pid field.
    const QString self = QString::number(getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        // Skips entries that are not numbers, such as "self" or "sys".
        entry.toInt(&number);
        if (!number) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // A process may exit between the listing and the open; such entries are skipped.
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        // pid (comm) state ppid ...: the parent comes after the name's ")".
        const QList<QByteArray> after = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (after.size() < 2 || after.at(1) != self.toLatin1()) continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        // cmdline holds NUL-separated arguments; contains matches the name anywhere in them.
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains("QtWebEngineProcess"))
            ++found;
    }
    return found;
}

// Each attempt (file link, inline script, meta refresh, iframe, onerror popup, object) points to
// its own path on the local server, so any request that gets out shows up in the server's log;
// only the https link is expected to open.
QJsonObject hostileArticle(const QString& server) {
    QString html =
        QStringLiteral("<p><a id=\"bad\" href=\"file:///etc/passwd\">本地文件</a></p>"
                       "<p><a id=\"good\" href=\"https://kivo.example/ok\">网页</a></p>"
                       "<script>document.title='ran';window.location='%1/escaped';</script>"
                       "<meta http-equiv=\"refresh\" content=\"0; url=%1/refreshed\">"
                       "<iframe src=\"%1/framed\"></iframe>"
                       "<img src=\"/none.png\" onerror=\"window.open('%1/popup')\">"
                       "<object data=\"%1/plugin\"></object>")
            .arg(server);
    // Appends 1000 small pictures, each under /hostile/, so requestsUnder can count them.
    for (int i = 0; i < kHostileImages; ++i)
        html += QStringLiteral("<img src=\"/hostile/%1.png\" width=\"4\" height=\"4\">").arg(i);
    return QJsonObject{{"id", kHostileId}, {"title", "看我"}, {"contentType", 1},
                       {"content", html},  {"mpId", 101},     {"mpName", "坏号"}};
}

// The centre of an element of the page, in the view's coordinates.
QPoint centreOf(ArticleWebPage* page, const QString& id) {
    // evaluate answers asynchronously; qWaitFor spins the event loop until the callback runs or
    // kWait passes, and a null point tells the caller it failed.
    QVariant result;
    bool done = false;
    page->evaluate(QStringLiteral("(function(){var r=document.getElementById('%1')"
                                  ".getBoundingClientRect();return [r.left+r.width/2,"
                                  "r.top+r.height/2];})()")
                       .arg(id),
                   [&](const QVariant& value) {
                       result = value;
                       done = true;
                   });
    if (!QTest::qWaitFor([&] { return done; }, kWait)) return {};
    const QVariantList xy = result.toList();
    if (xy.size() != 2) return {};
    // Rounds to whole pixels: left 10 and width 41 give a centre x of 30.5, which becomes 31.
    return QPoint(qRound(xy.at(0).toDouble()), qRound(xy.at(1).toDouble()));
}

// Runs a script and waits for its value; on timeout it returns an invalid QVariant, whose toString
// is "" and toInt is 0.
QVariant evaluated(ArticleWebPage* page, const QString& script) {
    QVariant result;
    bool done = false;
    page->evaluate(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, kWait)) return {};
    return result;
}

} // namespace

// One fixture and one EngineWebViews serve every test; slots run in declaration order, and the
// first test depends on that order.
class TestArticleWebViews : public QObject {
    Q_OBJECT

    OfficialAccountsFixture m_oa;
    EngineWebViews m_web;

    // Counts every logged request on any path whose path starts with prefix.
    int requestsUnder(const QByteArray& prefix) const {
        int count = 0;
        for (const auto& request : m_oa.f.http.requests())
            if (request.path.startsWith(prefix)) ++count;
        return count;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_oa.start()); }
    void init() { m_oa.signIn(); }
    // Resets the desktop URL handler, so a handler that captures one test's local list does not
    // outlive that test.
    void cleanup() {
        setDesktopUrlHandler({});
        m_oa.tearDown();
    }

    // First, while nothing has made the engine yet.
    void noEngineBeforeTheFirstHTMLArticle() {
        // Must run first: it expects no engine process and no article profile until an HTML
        // article is opened.
        QCOMPARE(engineProcesses(), 0);
        // A prose article gets the native body view, so neither the profile nor any engine process
        // may appear.
        MpArticleReaderSheet native(*m_oa.store, DemoOfficialAccounts::kProseArticle, std::nullopt,
                                    &m_web);
        native.show();
        QTRY_VERIFY_WITH_TIMEOUT(native.bodyView(), kWait);
        QVERIFY(!native.documentView());
        QVERIFY(!ArticleWebProfile::exists());
        QCOMPARE(engineProcesses(), 0);

        // A document article creates the profile at once; engine processes start later, hence the
        // QTRY.
        MpArticleReaderSheet html(*m_oa.store, DemoOfficialAccounts::kDocumentArticle, std::nullopt,
                                  &m_web);
        html.show();
        QTRY_VERIFY_WITH_TIMEOUT(html.documentView(), kWait);
        QVERIFY(ArticleWebProfile::exists());
        QTRY_VERIFY_WITH_TIMEOUT(engineProcesses() > 0, kWait);
    }

    void aHostileArticleRunsNothingAndStaysPut() {
        // The local server's base URL is written into the article, so every escape attempt hits
        // its log.
        const QString server = m_oa.f.http.baseUrl().toString();
        m_oa.f.http.setReply(kArticle, Reply::success(hostileArticle(server)));
        QStringList opened;
        // Records every URL that would go to the desktop, and reports success.
        setDesktopUrlHandler([&opened](const QUrl& url) {
            opened.append(url.toString());
            return true;
        });
        MpArticleReaderSheet reader(*m_oa.store, kHostileId, std::nullopt, &m_web);
        reader.resize(700, 700);
        reader.show();
        QTRY_VERIFY_WITH_TIMEOUT(reader.documentView(), kWait);
        ArticleWebPage* page =
            qobject_cast<MpArticleDocumentWebView*>(reader.documentView())->articlePage();
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        QVERIFY(loaded.wait(kWait));
        // The URL after the first load; the document has 1.5 s to change it or reach /escaped,
        // /refreshed or /popup, and qWaitFor must time out.
        const QUrl shown = page->url();
        // Whatever the document tries, it gets a while to try it.
        const auto escaped = [&] {
            return page->url() != shown || requestsUnder("/escaped") + requestsUnder("/refreshed") +
                                                   requestsUnder("/popup") >
                                               0;
        };
        QVERIFY(!QTest::qWaitFor(escaped, 1500));
        QVERIFY(page->title() != QStringLiteral("ran"));
        // The title is read from inside the page, so an empty value shows the inline script never
        // ran.
        QCOMPARE(evaluated(page, QStringLiteral("document.title")).toString(), QString());
        for (const char* path : {"/escaped", "/refreshed", "/framed", "/popup", "/plugin"})
            QCOMPARE(requestsUnder(path), 0);
        // Some pictures were fetched but no more than the cap; the message prints the count.
        const int pictures = requestsUnder("/hostile/");
        QVERIFY2(pictures > 0 && pictures <= ArticleWebPage::kMaxSubresources,
                 qPrintable(QString::number(pictures)));
        QVERIFY(page->requestsRefused() > 0);

        // Clicks go to the focus proxy, the widget that takes input for the engine's view.
        QWidget* surface = reader.documentView()->focusProxy();
        QVERIFY(surface);
        const QPoint bad = centreOf(page, QStringLiteral("bad"));
        const QPoint good = centreOf(page, QStringLiteral("good"));
        QVERIFY(!bad.isNull() && !good.isNull());
        // The file link must open nothing, and the https link must go to the handler exactly once,
        // leaving the page where it was.
        QTest::mouseClick(surface, Qt::LeftButton, {}, bad);
        QTest::mouseClick(surface, Qt::LeftButton, {}, good);
        QTRY_COMPARE_WITH_TIMEOUT(opened, QStringList{"https://kivo.example/ok"}, kWait);
        QVERIFY(!QTest::qWaitFor([&] { return opened.size() > 1; }, 300));
        QCOMPARE(page->url(), shown);
    }

    void aLikeDoesNotReload() {
        MpArticleReaderSheet reader(*m_oa.store, DemoOfficialAccounts::kDocumentArticle,
                                    std::nullopt, &m_web);
        reader.show();
        QTRY_VERIFY_WITH_TIMEOUT(reader.documentView(), kWait);
        auto* document = qobject_cast<MpArticleDocumentWebView*>(reader.documentView());
        // Waits for the first load to be requested.
        QTRY_COMPARE_WITH_TIMEOUT(document->loadCount(), 1, kWait);
        // The count goes up when the load is asked for; wait until the article is on the page,
        // so that the first load's own start is not taken for a second one.
        QTRY_VERIFY_WITH_TIMEOUT(
            evaluated(document->articlePage(),
                      QStringLiteral("document.body ? document.body.innerText.length : 0"))
                    .toInt() > 0,
            kWait);
        // The spy starts only after the body has text, so a loadStarted it sees would come from
        // the like.
        QSignalSpy started(document->articlePage(), &QWebEnginePage::loadStarted);
        reader.likeButton()->click();
        // The like sets the state's flag and calls the server once, while the page's load count
        // stays 1.
        QTRY_VERIFY_WITH_TIMEOUT(reader.state()->article()->liked, kWait);
        QCOMPARE(m_oa.f.http.callCount(kLike), 1);
        QCOMPARE(document->loadCount(), 1);
        QVERIFY(!started.wait(300));
    }

    void aFragmentGrowsWhenItsPictureLoads() {
        const QString path = QStringLiteral("/tall/sunrise.png");
        // A 200×900 picture, delayed 800 ms, so the starting height is read before the picture
        // arrives.
        const QByteArray picture = fakezorq::demoPicture(path, 200, 900);
        m_oa.f.http.setReply(path, Reply::raw(200, picture, "image/png"));
        m_oa.f.http.delayNth(path, 1, 800);
        QScrollArea area;
        area.resize(420, 500);
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        auto* fragment = new MpHTMLView(QStringLiteral("<p>山顶</p><img src='") + path + "'>",
                                        std::nullopt, 120, column);
        layout->addWidget(fragment);
        layout->addStretch(1);
        area.setWidget(column);
        area.setWidgetResizable(true);
        area.show();
        // Read straight after show: 120, the height passed when the fragment was built.
        QCOMPARE(fragment->contentHeight(), 120.0);
        QTRY_VERIFY_WITH_TIMEOUT(fragment->contentHeight() > 800, kWait);
        // The widget's height follows its content height, cut to an int.
        QCOMPARE(fragment->height(), int(fragment->contentHeight()));
        QCOMPARE(fragment->loadCount(), 1);
        // The same text and cover again load nothing.
        fragment->setContent(QStringLiteral("<p>山顶</p><img src='") + path + "'>", std::nullopt);
        QCOMPARE(fragment->loadCount(), 1);

        // The wheel over the fragment moves the column, not the page.
        QWidget* surface = fragment->webView()->focusProxy();
        QVERIFY(surface);
        // The column's new height reaches the scroll bar with the next layout pass.
        QTRY_VERIFY_WITH_TIMEOUT(area.verticalScrollBar()->maximum() > 0, kWait);
        const int before = area.verticalScrollBar()->value();
        // An angle delta of -240 is two notches down in Qt's 120-per-notch units, which raises the
        // scroll bar value.
        QWheelEvent wheel(QPointF(50, 50), surface->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers at once, so the value can be compared right away.
        QCoreApplication::sendEvent(surface, &wheel);
        QVERIFY(area.verticalScrollBar()->value() > before);
    }

    // Each paragraph is 625 bytes in UTF-8: 21 for "<p>很长的文章，", 600 for 200 three-byte "字", and 4
    // for "</p>". The loop stops at 2880 paragraphs (1,800,000 bytes), about 593,000 characters of
    // text.
    void aLargeDocumentComesThroughThePrivateScheme() {
        QString body;
        const QString paragraph =
            QStringLiteral("<p>很长的文章，") + QString(200, QChar(u'字')) + QStringLiteral("</p>");
        while (body.toUtf8().size() < 1'800'000)
            body += paragraph;
        QJsonObject big{{"id", 8888}, {"title", "长文"}, {"contentType", 1}, {"content", body}};
        m_oa.f.http.setReply(kArticle, Reply::success(big));
        MpArticleReaderSheet reader(*m_oa.store, 8888, std::nullopt, &m_web);
        reader.show();
        QTRY_VERIFY_WITH_TIMEOUT(reader.documentView(), kWait);
        ArticleWebPage* page =
            qobject_cast<MpArticleDocumentWebView*>(reader.documentView())->articlePage();
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        QVERIFY(loaded.wait(kWait));
        // The loadFinished argument is true only for a successful load.
        QVERIFY(loaded.first().first().toBool());
        // The document is served through the profile's own scheme rather than loaded inline.
        QCOMPARE(page->url().scheme(), QString::fromLatin1(ArticleWebProfile::kDocumentScheme));
        QVERIFY(evaluated(page, QStringLiteral("document.body.innerText.length")).toInt() >
                500'000);
        QCOMPARE(ArticleWebProfile::documentCount(), 1);
    }
};

// A custom main, because the flags, the scheme and the shared GL attribute must all be set before
// QApplication exists.
int main(int argc, char** argv) {
    // The engine draws in software here, and cannot use its sandbox as root.
    QByteArray flags = "--disable-gpu";
    // When running as root, the sandbox is switched off both by flag and by environment variable.
    if (geteuid() == 0) {
        flags += " --no-sandbox";
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    // The engine reads this variable when it starts, so it is set before anything creates the
    // engine.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    ArticleWebProfile::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestArticleWebViews test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_article_web_views.moc"
