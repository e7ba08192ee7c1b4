/*
 * Checks MpArticleHTML, which turns an article into a standalone HTML page and derives the values
 * its views work with: cache keys for whole documents and fragments, the resource base URL,
 * whether a body is HTML, and the height a page reports. Before each test, init resets the stored
 * defaults and points the resource server at kRes, so relative image sources in the output read as
 * kRes plus the path. The article() helper fills an id and title and sets content and summary only
 * when they are given. The height tests feed raw QVariant values and check which are accepted and
 * how they are bounded.
 */
#include "config/app_config.h"
#include "models/official_accounts/mp_article_html.h"
#include "settings/user_defaults.h"
#include "support/test_env.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace kivo;

namespace {
const QString kRes = QStringLiteral("http://res.example");

// A null content or summary leaves that field unset, and the type defaults to MpArticle::kText.
MpArticle article(const QString& content = {}, const QString& summary = {},
                  qint64 contentType = MpArticle::kText) {
    MpArticle a;
    a.id = 7;
    a.title = QStringLiteral("标题");
    if (!content.isNull()) a.content = content;
    if (!summary.isNull()) a.summary = summary;
    a.contentType = contentType;
    return a;
}
} // namespace

class TestMpArticleHTML : public QObject {
    Q_OBJECT
    test::TestEnvironment m_env;

private Q_SLOTS:
    void init() {
        m_env.resetDefaults();
        UserDefaults::setValue(AppConfig::kResTargetKey, kRes);
    }

    // Title, account name and time are escaped for &, <, > and quotes. The body is kept as markup,
    // with its relative src rewritten under kRes.
    void documentEscapesTextsAndKeepsTheBody() {
        MpArticle a = article(QStringLiteral("<p>正文<img src=\"/b.png\"></p>"));
        a.title = QStringLiteral("a < b & \"c\" > d");
        a.mpName = QStringLiteral("<i>号</i>");
        a.createTime = QStringLiteral("昨天 & 今天");
        const QString html = MpArticleHTML::buildHTML(a);
        QVERIFY(html.contains(QStringLiteral("<h1>a &lt; b &amp; &quot;c&quot; &gt; d</h1>")));
        QVERIFY(html.contains(QStringLiteral("<span>&lt;i&gt;号&lt;/i&gt;</span>"
                                             "<span>昨天 &amp; 今天</span></div>")));
        QVERIFY(html.contains(QStringLiteral("<div class=\"content\"><p>正文<img src=\"") + kRes +
                              QStringLiteral("/b.png\"></p></div>")));
        QVERIFY(html.startsWith(QStringLiteral("<html><head><meta charset=\"utf-8\">")));
        QVERIFY(html.endsWith(QStringLiteral("</body></html>")));
    }

    // The cover image is left out when the body already shows a picture with the same file name,
    // or when the cover is the media file. The lock line appears exactly when needFollow is set.
    void documentParts_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<QString>("media");
        QTest::addColumn<bool>("needFollow");
        QTest::addColumn<bool>("coverShown");
        QTest::newRow("a cover apart from the body") << "<p>x</p>"
                                                     << "/c/cover.jpg"
                                                     << "" << false << true;
        // The body's picture sits on another host but ends in the same cover.jpg, which is enough
        // to hide the cover.
        QTest::newRow("a cover whose name the body holds")
            << "<p><img src=\"https://cdn.example/cover.jpg\"></p>"
            << "/c/cover.jpg"
            << "" << false << false;
        QTest::newRow("a cover that is the media file") << ""
                                                        << "/v/1.mp4"
                                                        << "/v/1.mp4" << false << false;
        QTest::newRow("a cover beside other media") << ""
                                                    << "/v/1.jpg"
                                                    << "/v/1.mp4" << true << true;
        QTest::newRow("no cover") << "<p>x</p>"
                                  << ""
                                  << "" << true << false;
    }
    void documentParts() {
        QFETCH(QString, content);
        QFETCH(QString, cover);
        QFETCH(QString, media);
        QFETCH(bool, needFollow);
        QFETCH(bool, coverShown);
        MpArticle a = article(content);
        if (!cover.isEmpty()) a.cover = cover;
        if (!media.isEmpty()) a.mediaURL = media;
        a.needFollow = needFollow;
        const QString html = MpArticleHTML::buildHTML(a);
        QCOMPARE(html.contains(QStringLiteral("<img class=\"cover\" src=\"")), coverShown);
        QCOMPARE(html.contains(QStringLiteral("<div class=\"lock\">关注后可查看全文</div>")),
                 needFollow);
        // The title, the account line and the content block are always there.
        QVERIFY(html.contains(QStringLiteral("<h1>标题</h1>")));
        QVERIFY(html.contains(QStringLiteral("<div class=\"meta\">")));
        QVERIFY(html.contains(QStringLiteral("<div class=\"content\">")));
    }

    // Like state and counts leave the document key unchanged, while a new cover changes it.
    void documentKeyIgnoresCountsAndLikes() {
        MpArticle a = article(QStringLiteral("<p>x</p>"));
        const QString key = MpArticleHTML::documentKey(a);
        a.liked = true;
        a.likeCount = 9;
        a.commentCount = 4;
        QCOMPARE(MpArticleHTML::documentKey(a), key);
        a.cover = QStringLiteral("/c.png");
        QVERIFY(MpArticleHTML::documentKey(a) != key);
    }

    // The cover URL is written as an attribute, with & escaped to &amp; and quotes
    // percent-encoded, and it is placed as an image before the fragment. The fragment's relative
    // src is resolved under kRes.
    void fragmentPage() {
        const QUrl cover(QStringLiteral("https://cdn.example/c.jpg?a=1&b=\"2\""));
        const QString page =
            MpArticleHTML::buildFragmentPage(QStringLiteral("<img src=\"/p.png\">"), cover);
        QVERIFY(page.contains(
            QStringLiteral("<img class=\"mp-cover\" "
                           "src=\"https://cdn.example/c.jpg?a=1&amp;b=%222%22\" alt=\"\"/>")));
        QVERIFY(page.contains(QStringLiteral("<img src=\"") + kRes + QStringLiteral("/p.png\">")));
        QVERIFY(page.contains(QStringLiteral("overflow: hidden !important")));
        // The page carries no script: page scripts never run in the views.
        QVERIFY(!page.contains(QStringLiteral("<script")));
        // With no cover, the key is the fragment followed by a bar; adding a cover changes it.
        QCOMPARE(MpArticleHTML::fragmentKey(QStringLiteral("a"), std::nullopt),
                 QStringLiteral("a|"));
        QVERIFY(MpArticleHTML::fragmentKey(QStringLiteral("a"), cover) !=
                MpArticleHTML::fragmentKey(QStringLiteral("a"), std::nullopt));
    }

    void baseURL_data() {
        QTest::addColumn<QString>("resTarget");
        QTest::addColumn<QString>("base");
        QTest::newRow("slashes trimmed, one added") << "//http://res.example//"
                                                    << "http://res.example/";
        QTest::newRow("a web address") << "https://res.example/static//"
                                       << "https://res.example/static/";
        QTest::newRow("a file address is none") << "file:///etc"
                                                << "";
        QTest::newRow("no address is none") << "not a url"
                                            << "";
    }
    void baseURL() {
        QFETCH(QString, resTarget);
        QFETCH(QString, base);
        UserDefaults::setValue(AppConfig::kResTargetKey, resTarget);
        const std::optional<QUrl> url = MpArticleHTML::baseURL();
        QCOMPARE(url ? url->toString() : QString(), base);
    }

    // Image, video and audio types are never HTML. For the others, tag detection ignores case, and
    // blank content is judged by the summary.
    void articleBodyIsHTML_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<qint64>("contentType");
        QTest::addColumn<bool>("html");
        QTest::newRow("HTML content") << "<p>x</p>"
                                      << "" << qint64(1) << true;
        QTest::newRow("paragraph tags in capitals") << "<P>X</P>"
                                                    << "" << qint64(0) << true;
        QTest::newRow("plain content") << "正文"
                                       << "<p>摘要</p>" << qint64(1) << false;
        QTest::newRow("an image article never") << "<p>x</p>"
                                                << "" << qint64(2) << false;
        QTest::newRow("a video article never") << "<p>x</p>"
                                               << "" << qint64(3) << false;
        QTest::newRow("an audio article never") << "<p>x</p>"
                                                << "" << qint64(4) << false;
        QTest::newRow("blank content reads the summary") << "  \n"
                                                         << "<div>s</div>" << qint64(0) << true;
        // With content and summary both empty, type 1 still counts as HTML but type 0 does not.
        QTest::newRow("nothing at all, kind 1") << ""
                                                << "" << qint64(1) << true;
        QTest::newRow("nothing at all, kind 0") << ""
                                                << "" << qint64(0) << false;
    }
    void articleBodyIsHTML() {
        QFETCH(QString, content);
        QFETCH(QString, summary);
        QFETCH(qint64, contentType);
        QFETCH(bool, html);
        QCOMPARE(MpArticleHTML::articleBodyIsHTML(article(content, summary, contentType)), html);
    }

    // Only finite positive numbers are accepted. The result is rounded up with 8 added, then held
    // between 40 and 30000.
    void heightTarget_data() {
        QTest::addColumn<QVariant>("reported");
        QTest::addColumn<double>("target"); // -1: ignored
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("zero") << QVariant(0.0) << -1.0;
        QTest::newRow("negative") << QVariant(-5) << -1.0;
        QTest::newRow("not a number") << QVariant(std::nan("")) << -1.0;
        QTest::newRow("infinity") << QVariant(inf) << -1.0;
        // A numeric string is refused; only number variants count.
        QTest::newRow("a text") << QVariant(QStringLiteral("300")) << -1.0;
        QTest::newRow("nothing") << QVariant() << -1.0;
        // 12 + 8 = 20 lies below the floor, so 40 comes back.
        QTest::newRow("12 becomes 40") << QVariant(12) << 40.0;
        // 100.2 + 8 = 108.2, which rounds up to 109.
        QTest::newRow("100.2 becomes 109") << QVariant(100.2) << 109.0;
        QTest::newRow("an integer") << QVariant(qint64(500)) << 508.0;
        QTest::newRow("50000 becomes 30000") << QVariant(50000.0) << 30000.0;
    }
    // A negative expected target marks rows where no height must come back.
    void heightTarget() {
        QFETCH(QVariant, reported);
        QFETCH(double, target);
        const std::optional<double> got = MpArticleHTML::heightTarget(reported);
        if (target < 0)
            QVERIFY(!got);
        else
            QCOMPARE(*got, target);
    }

    // Changes of 1 or 1.5 from the current height are ignored, while a change of 2 counts, as does
    // a large drop such as 120 to 40.
    void heightChangesOfOneAndAHalfAreDropped() {
        QVERIFY(!MpArticleHTML::heightChangeMatters(120, 121));
        QVERIFY(!MpArticleHTML::heightChangeMatters(120, 121.5));
        QVERIFY(MpArticleHTML::heightChangeMatters(120, 122));
        QVERIFY(MpArticleHTML::heightChangeMatters(120, 40));
    }
};

QTEST_GUILESS_MAIN(TestMpArticleHTML)
#include "test_mp_article_html.moc"
