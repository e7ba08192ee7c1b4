/*
 * Tests for MpContentHelper, which decides whether text is HTML or a media path, splits a message
 * body into plain text plus media URLs, and rewrites image sources inside HTML. Each test slot
 * reads its rows from the matching _data slot. init puts the resource target in place before every
 * test, so relative paths resolve against kRes. URL lists are compared as fully encoded strings,
 * in the order the helper returns them.
 */
#include "config/app_config.h"
#include "models/official_accounts/mp_content_helper.h"
#include "settings/user_defaults.h"
#include "support/test_env.h"

#include <QTest>

using namespace kivo;

namespace {
const QString kRes = QStringLiteral("http://res.example");

// The output keeps the input order, so QCOMPARE on the lists checks the order of the media URLs as
// well as their values.
QStringList texts(const QList<QUrl>& urls) {
    QStringList out;
    for (const QUrl& url : urls)
        out.append(url.toString(QUrl::FullyEncoded));
    return out;
}
} // namespace

class TestMpContentHelper : public QObject {
    Q_OBJECT
    test::TestEnvironment m_env;

private Q_SLOTS:
    // QTest runs this before each test function. The reset must come first, or it would wipe the
    // resource target that the next line sets.
    void init() {
        m_env.resetDefaults();
        UserDefaults::setValue(AppConfig::kResTargetKey, kRes + QStringLiteral("/"));
    }

    // The rows show the expected rules: tag matching ignores case, "<pre" counts as a paragraph
    // opener, a link needs "<a" followed by a blank, a lone closing tag or a line break is enough,
    // and bare "<" or ">" comparisons are not HTML.
    void isHTML_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("html");
        QTest::newRow("paragraph tags in capitals") << "<P>Hi</P>" << true;
        QTest::newRow("a pre block counts as <p") << "<pre>x</pre>" << true;
        QTest::newRow("a link needs its blank") << "<a href='x'>x" << true;
        QTest::newRow("an abbreviation is no link") << "<abbr>x" << false;
        QTest::newRow("a closing tag alone") << "text</b>" << true;
        QTest::newRow("a line break") << "a<BR/>b" << true;
        QTest::newRow("a comparison") << "a < b and c > d" << false;
        QTest::newRow("plain text") << "纯文本" << false;
    }
    void isHTML() {
        QFETCH(QString, text);
        QFETCH(bool, html);
        QCOMPARE(MpContentHelper::isHTML(text), html);
    }

    // Surrounding blanks are ignored and a query after the extension does not hide it. A path with
    // no extension still counts inside a file or image folder. A bare name counts only for a
    // picture, never for a video, and documents, HTML and blank text never count.
    void isLikelyMediaPath_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("media");
        QTest::newRow("a server path of a picture") << "/upload/a.jpg" << true;
        QTest::newRow("a URL with a query after the extension")
            << "https://x.example/v/a.MP4?t=1" << true;
        QTest::newRow("a file path without extension") << "/content/file/abc" << true;
        QTest::newRow("an image folder") << "  /a/img/b \n" << true;
        QTest::newRow("a document") << "/a/b.pdf" << false;
        QTest::newRow("a bare picture name") << "photo.PNG" << true;
        QTest::newRow("a bare video name is none") << "clip.mp4" << false;
        QTest::newRow("HTML is none") << "<img src=/a.jpg>" << false;
        QTest::newRow("blanks") << " \n " << false;
    }
    void isLikelyMediaPath() {
        QFETCH(QString, text);
        QFETCH(bool, media);
        QCOMPARE(MpContentHelper::isLikelyMediaPath(text), media);
    }

    void parse_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("urls");
        QTest::newRow("empty") << ""
                               << "" << QStringList();
        QTest::newRow("blanks only") << " \n\t "
                                     << "" << QStringList();
        QTest::newRow("a lone picture path") << "/upload/a.jpg"
                                             << "" << QStringList{kRes + "/upload/a.jpg"};
        QTest::newRow("a file path without extension")
            << " /content/file/77 "
            << "" << QStringList{kRes + "/content/file/77"};
        // Of the two tokens after the note, only the second becomes the URL. The note line is
        // removed, which leaves an empty line between the other two lines.
        QTest::newRow("a note with two tokens takes the second")
            << "前言\n附件：说明 /file/x.pdf\n结尾"
            << "前言\n\n结尾" << QStringList{kRes + "/file/x.pdf"};
        QTest::newRow("a note with one token") << "附件:/file/y.pdf"
                                               << "" << QStringList{kRes + "/file/y.pdf"};
        // The bracketed note and its path are cut out, and one blank stays between the surrounding
        // words.
        QTest::newRow("the bracketed note") << "看图[附件]/p/z.png 结束"
                                            << "看图 结束" << QStringList{kRes + "/p/z.png"};
        QTest::newRow("an anchor to an attachment") << "<a href=\"/f/a.doc\">附件下载</a>正文"
                                                    << "正文" << QStringList{kRes + "/f/a.doc"};
        QTest::newRow("one picture twice gives one URL") << "<img src=\"/a.png\"><img src='/a.png'>"
                                                         << "" << QStringList{kRes + "/a.png"};
        // The attachment note's URL comes first, then the image URLs from the later tag back to
        // the earlier one: "/3.png", "/2.png", "/1.png".
        QTest::newRow("patterns in turn, each from the last match back")
            << "<img src=\"/1.png\"><img src=\"/2.png\">附件：/3.png"
            << "" << QStringList{kRes + "/3.png", kRes + "/2.png", kRes + "/1.png"};
        // A tag written "<ing=" still yields its address.
        QTest::newRow("a malformed picture tag") << "<ing='/e.png'/>"
                                                 << "" << QStringList{kRes + "/e.png"};
        QTest::newRow("an address that does not resolve is dropped, its tag still goes")
            << "<img src=\"http://\">文字"
            << "文字" << QStringList();
        QTest::newRow("paragraphs become lines") << "<p>a</p><p>b</p>"
                                                 << "a\nb" << QStringList();
        QTest::newRow("line breaks and other tags") << "a<br/>b<BR>c<b>d</b>"
                                                    << "a\nb\ncd" << QStringList();
        // Entities are decoded in a single pass. "&amp;lt;" becomes "&lt;", not "<", and "&nbsp;"
        // becomes a plain blank.
        QTest::newRow("each entity once, in order") << "x&amp;lt;y&nbsp;&quot;q&quot;"
                                                    << "x&lt;y \"q\"" << QStringList();
        // Without a closing ">" the text is kept word for word and no URL is taken from it.
        QTest::newRow("an unclosed tag stays text") << "<img src=\"/a.png\" 未完"
                                                    << "<img src=\"/a.png\" 未完" << QStringList();
    }
    void parse() {
        QFETCH(QString, body);
        QFETCH(QString, text);
        QFETCH(QStringList, urls);
        const MpContentHelper::Parsed parsed = MpContentHelper::parse(body);
        QCOMPARE(parsed.text, text);
        QCOMPARE(texts(parsed.mediaURLs), urls);
    }

    // An absent body gives a default Parsed, with empty text and no URLs.
    void parseOfNothing() {
        QCOMPARE(MpContentHelper::parse(std::nullopt), MpContentHelper::Parsed{});
    }

    // The rows expect these outcomes: absolute and data: sources are left as they are; relative
    // ones are resolved against kRes in the original quote style, even inside longer names such as
    // data-src; resolved addresses are written fully encoded; a bare "<img=" or "<ing" tag is
    // rebuilt as a double-quoted src with " />".
    void fixHTMLImageURLs_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("fixed");
        QTest::newRow("absolute and data sources stay")
            << "<img src=\"https://x/a.png\"><img src='data:image/png;base64,AA'>"
            << "<img src=\"https://x/a.png\"><img src='data:image/png;base64,AA'>";
        QTest::newRow("a relative source, quotes kept") << "<img src='/a.png' alt=''>"
                                                        << "<img src='" + kRes + "/a.png' alt=''>";
        QTest::newRow("inside a longer attribute name too")
            << "<img data-src=\"p/b.png\">"
            << "<img data-src=\"" + kRes + "/p/b.png\">";
        QTest::newRow("a resolved address goes in fully encoded")
            << "<img src=\"/a b.png\">"
            << "<img src=\"" + kRes + "/a%20b.png\">";
        QTest::newRow("an img= tag becomes a proper tag") << "<img=\"/c.png\">"
                                                          << "<img src=\"" + kRes + "/c.png\" />";
        // Inside single quotes a double quote is part of the address, so after resolving it
        // becomes %22 and stays inside the attribute.
        QTest::newRow("single quotes holding a quote stay inside the attribute")
            << "<img='/x\" onerror=\"alert(1)'>"
            << "<img src=\"" + kRes + "/x%22%20onerror=%22alert(1)\" />";
        // When the address cannot be resolved, the raw value is HTML-escaped: the double quote
        // becomes &quot; and "<" becomes &lt;, while ">" is left as it is.
        QTest::newRow("an unresolved address is escaped")
            << "<ing = 'http://\"><script>alert(1)</script>' />"
            << "<img src=\"http://&quot;>&lt;script>alert(1)&lt;/script>\" />";
    }
    // Besides the exact match, every row checks that the output never contains a double quote
    // followed by "><script" or by " onerror".
    void fixHTMLImageURLs() {
        QFETCH(QString, html);
        QFETCH(QString, fixed);
        const QString out = MpContentHelper::fixHTMLImageURLs(html);
        QCOMPARE(out, fixed);
        QVERIFY(!out.contains(QStringLiteral("\"><script")));
        QVERIFY(!out.contains(QStringLiteral("\" onerror")));
    }
};

QTEST_GUILESS_MAIN(TestMpContentHelper)
#include "test_mp_content_helper.moc"
