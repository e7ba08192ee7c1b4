/*
 * Checks that only http and https URLs with a host are handed to the desktop, and that each
 * refusal is logged. init installs a desktop handler that records every URL it receives and
 * answers with m_desktopAccepts. Each test can then count how often the desktop was asked, or make
 * the desktop refuse. cleanup installs an empty handler, so the recording lambda, which captures
 * this test object, is not left in place after the test.
 */
#include "platform/desktop_url_handler.h"
#include "platform/url_opener.h"
#include "support/log_capture.h"

#include <QTest>

using namespace kivo;

class TestUrlOpener : public QObject {
    Q_OBJECT

private:
    QList<QUrl> m_opened;
    // The answer the recording handler gives; init sets it back to true before every test.
    bool m_desktopAccepts = true;

private slots:
    void init() {
        m_opened.clear();
        m_desktopAccepts = true;
        setDesktopUrlHandler([this](const QUrl& url) {
            m_opened.append(url);
            return m_desktopAccepts;
        });
    }
    void cleanup() { setDesktopUrlHandler({}); }

    void externalUrls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << u"http://example.org/a?b=c"_qs << true;
        QTest::newRow("https") << u"https://example.org/"_qs << true;
        QTest::newRow("upper-case scheme") << u"HTTPS://example.org/"_qs << true;
        QTest::newRow("file") << u"file:///etc/passwd"_qs << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_qs << false;
        QTest::newRow("mailto") << u"mailto:a@example.org"_qs << false;
        QTest::newRow("custom scheme") << u"steam://run/1"_qs << false;
        QTest::newRow("ftp") << u"ftp://example.org/x"_qs << false;
        QTest::newRow("no scheme") << u"example.org/page"_qs << false;
        // Refused despite the https scheme, because the host part is empty.
        QTest::newRow("no host") << u"https:///path"_qs << false;
        QTest::newRow("empty") << QString() << false;
    }
    void externalUrls() {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        const QUrl parsed(url);
        QCOMPARE(isOpenableExternalUrl(parsed), opened);
        QCOMPARE(openExternalUrl(parsed), opened);
        // The handler is reached once for an accepted URL and never for a refused one, so a
        // refused URL is stopped before the desktop is asked.
        QCOMPARE(m_opened.size(), opened ? 1 : 0);
    }

    void refusedUrlIsLoggedWithoutItsText() {
        test::LogCapture log;
        // The path holds a token that must not reach the log; only the scheme may appear in the
        // single [url] line.
        QVERIFY(!openExternalUrl(QUrl(u"file:///home/user/secret-token-123"_qs)));
        const QStringList lines = log.linesStartingWith(u"[url]"_qs);
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().contains(u"file"_qs));
        QVERIFY(!lines.first().contains(u"secret-token-123"_qs));
    }

    void desktopRefusalIsReported() {
        m_desktopAccepts = false;
        test::LogCapture log;
        QVERIFY(!openExternalUrl(QUrl(u"https://example.org/"_qs)));
        // The handler was still called once, so a desktop refusal is a separate failure, reported
        // after the URL itself was accepted.
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(log.anyStartsWith(u"[url]"_qs));
    }

    void mailLinks() {
        QVERIFY(openMailLink(QUrl(u"mailto:feedback@example.org?subject=x"_qs)));
        QVERIFY(!openMailLink(QUrl(u"https://example.org/"_qs)));
        // Only the first mailto link reached the handler; openMailLink refused the https URL
        // before asking the desktop.
        QCOMPARE(m_opened.size(), 1);
        m_desktopAccepts = false;
        QVERIFY(!openMailLink(QUrl(u"mailto:feedback@example.org"_qs)));
    }
};

QTEST_GUILESS_MAIN(TestUrlOpener)
#include "test_url_opener.moc"
