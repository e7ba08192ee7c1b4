/*
 * Checks how MpArticleBodyPlan::of decides which form an article body takes (audio, video, image,
 * HTML, single picture or prose) and which media, cover and picture URLs go with it. Before each
 * test, init resets the stored defaults and sets the resource server to kRes, so each resolved
 * relative path reads as kRes plus the path. plan() builds an MpArticle from a data row, setting
 * only the fields whose cell is non-empty, and compares every output of the plan. The last tests
 * cover isSameResource, both with the server set and with it cleared.
 */
#include "config/app_config.h"
#include "models/official_accounts/mp_article_body_plan.h"
#include "settings/user_defaults.h"
#include "support/test_env.h"

#include <QTest>

using namespace kivo;
using Kind = MpArticleBodyPlan::Kind;

namespace {
const QString kRes = QStringLiteral("http://res.example");

// Turns URLs into their text so a list can be compared against a QStringList column.
QStringList texts(const QList<QUrl>& urls) {
    QStringList out;
    for (const QUrl& url : urls)
        out.append(url.toString());
    return out;
}
} // namespace

class TestMpArticleBodyPlan : public QObject {
    Q_OBJECT
    test::TestEnvironment m_env;

private Q_SLOTS:
    void init() {
        m_env.resetDefaults();
        UserDefaults::setValue(AppConfig::kResTargetKey, kRes);
    }

    // An empty input cell leaves that field unset, and an empty expected URL means the plan holds
    // none.
    void plan_data() {
        QTest::addColumn<qint64>("contentType");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<QString>("media");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("mediaURL");
        QTest::addColumn<QString>("coverURL");
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<QString>("prose");
        QTest::addColumn<bool>("placeholder");
        // For audio with no media field, a bare path in the content is taken as the media and
        // resolved against kRes.
        QTest::newRow("audio from a bare path in the content")
            << qint64(4) << "/a/b.mp3"
            << "<p>节目</p>"
            << ""
            << "" << int(Kind::audio) << kRes + "/a/b.mp3"
            << "" << QStringList() << "" << false;
        // A cover equal to the media file is not reported as a cover.
        QTest::newRow("a video whose cover is the video shows no cover")
            << qint64(3) << ""
            << ""
            << "/v/1.mp4"
            << "/v/1.mp4" << int(Kind::video) << kRes + "/v/1.mp4"
            << "" << QStringList() << "" << false;
        QTest::newRow("a video with its own cover")
            << qint64(3) << ""
            << ""
            << "/v/1.jpg"
            << "/v/1.mp4" << int(Kind::video) << kRes + "/v/1.mp4" << kRes + "/v/1.jpg"
            << QStringList() << "" << false;
        QTest::newRow("a video whose media does not resolve is drawn as any other")
            << qint64(3) << "正文"
            << ""
            << ""
            << "http://" << int(Kind::prose) << ""
            << "" << QStringList() << "正文" << false;
        QTest::newRow("an image article") << qint64(2) << ""
                                          << ""
                                          << "/c.jpg"
                                          << "/p/1.jpg" << int(Kind::image) << kRes + "/p/1.jpg"
                                          << "" << QStringList() << "" << false;
        // Content type 2 with an HTML body and no media is drawn as HTML and keeps the cover;
        // pictures inside the fragment are not listed.
        QTest::newRow("an HTML fragment with its cover")
            << qint64(2) << "<p>x<img src='/p/2.jpg'></p>"
            << ""
            << "/c.jpg"
            << "" << int(Kind::html) << "" << kRes + "/c.jpg" << QStringList() << "" << false;
        // When the whole body is one picture path, that picture becomes the media and the cover is
        // dropped.
        QTest::newRow("a body that is one picture shows it alone")
            << qint64(1) << "/p/only.jpg"
            << ""
            << "/c.jpg"
            << "" << int(Kind::singleImage) << kRes + "/p/only.jpg"
            << "" << QStringList() << "" << false;
        // The placeholder shows only here, where content, summary, cover and media are all absent.
        QTest::newRow("nothing at all shows the placeholder") << qint64(1) << ""
                                                              << ""
                                                              << ""
                                                              << "" << int(Kind::prose) << ""
                                                              << "" << QStringList() << "" << true;
        QTest::newRow("only a cover shows the cover")
            << qint64(1) << ""
            << ""
            << "/c.jpg"
            << "" << int(Kind::prose) << "" << kRes + "/c.jpg" << QStringList() << "" << false;
        // Each attachment line is removed from the prose but leaves its empty line, giving three
        // line breaks between 路线 and 出发. The pictures come out last-first.
        QTest::newRow("two attachment notes, then the prose")
            << qint64(1) << "路线\n附件：图一 /p/1.jpg\n附件：图二 /p/2.jpg\n出发"
            << ""
            << ""
            << "" << int(Kind::prose) << ""
            << "" << QStringList{kRes + "/p/2.jpg", kRes + "/p/1.jpg"} << "路线\n\n\n出发" << false;
        // The body's first image is the cover, so no separate cover URL is given.
        QTest::newRow("a body that begins with the cover shows it once")
            << qint64(1) << "<img src=\"/p/c.jpg\">文字"
            << ""
            << "/p/c.jpg"
            << "" << int(Kind::html) << ""
            << "" << QStringList() << "" << false;
        // A cover that also appears as an attachment is listed only once, among the pictures.
        QTest::newRow("prose beginning with the cover shows it once, in the list")
            << qint64(1) << "文字\n附件：封面 /p/c.jpg\n完"
            << ""
            << "/p/c.jpg"
            << "" << int(Kind::prose) << ""
            << "" << QStringList{kRes + "/p/c.jpg"} << "文字\n\n完" << false;
        // A cover that is not among the body's pictures gets its own cover URL.
        QTest::newRow("a cover apart from the body's pictures goes on top")
            << qint64(1) << "文字\n附件：图 /p/1.jpg\n完"
            << ""
            << "/p/c.jpg"
            << "" << int(Kind::prose) << "" << kRes + "/p/c.jpg" << QStringList{kRes + "/p/1.jpg"}
            << "文字\n\n完" << false;
    }
    void plan() {
        QFETCH(qint64, contentType);
        QFETCH(QString, content);
        QFETCH(QString, summary);
        QFETCH(QString, cover);
        QFETCH(QString, media);
        MpArticle a;
        a.id = 1;
        a.title = QStringLiteral("t");
        a.contentType = contentType;
        if (!content.isEmpty()) a.content = content;
        if (!summary.isEmpty()) a.summary = summary;
        if (!cover.isEmpty()) a.cover = cover;
        if (!media.isEmpty()) a.mediaURL = media;
        const MpArticleBodyPlan plan = MpArticleBodyPlan::of(a);
        QTEST(int(plan.kind), "kind");
        QTEST(plan.mediaURL ? plan.mediaURL->toString() : QString(), "mediaURL");
        QTEST(plan.coverURL ? plan.coverURL->toString() : QString(), "coverURL");
        QTEST(texts(plan.contentImageURLs), "pictures");
        QTEST(plan.proseText, "prose");
        QTEST(plan.showPlaceholder, "placeholder");
    }

    // Paragraphs of an audio summary become lines joined by a newline.
    void audioSummaryIsProse() {
        MpArticle a;
        a.contentType = MpArticle::kAudio;
        a.mediaURL = QStringLiteral("/t.mp3");
        a.summary = QStringLiteral("<p>第一段</p><p>第二段</p>");
        QCOMPARE(MpArticleBodyPlan::of(a).summaryText, QStringLiteral("第一段\n第二段"));
    }

    // Two references match when their resolved text is equal or, across hosts, when the URL path
    // ends with the given path.
    void isSameResource_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("same");
        QTest::newRow("the same resolved text") << kRes + "/a.jpg"
                                                << "/a.jpg" << true;
        QTest::newRow("the same path elsewhere") << "https://cdn.example/a.jpg"
                                                 << "a.jpg" << true;
        QTest::newRow("another file") << kRes + "/a.jpg"
                                      << "/b.jpg" << false;
    }
    void isSameResource() {
        QFETCH(QString, url);
        QFETCH(QString, path);
        QTEST(MpArticleBodyPlan::isSameResource(QUrl(url), path), "same");
    }

    void unresolvedPathsCompareByTheirEnds() {
        // Without a resource server no path resolves; the ends decide.
        UserDefaults::setValue(AppConfig::kResTargetKey, QString());
        QVERIFY(MpArticleBodyPlan::isSameResource(QUrl(QStringLiteral("https://x/p/a.jpg")),
                                                  QStringLiteral("a.jpg")));
        QVERIFY(!MpArticleBodyPlan::isSameResource(QUrl(QStringLiteral("https://x/p/a.jpg")),
                                                   QStringLiteral("b.jpg")));
    }
};

QTEST_GUILESS_MAIN(TestMpArticleBodyPlan)
#include "test_mp_article_body_plan.moc"
