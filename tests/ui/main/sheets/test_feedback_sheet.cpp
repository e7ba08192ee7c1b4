/*
 * Tests the feedback sheet: its static builders for the mail body and the mailto link, when the
 * send button is enabled, and the two ways a send ends, either opening a mail client or falling
 * back to the clipboard. init installs a desktop URL handler that records each requested URL and
 * returns m_mailClient, so each test decides whether opening succeeds without launching anything.
 * cleanup removes the handler before dropping the store. The clipboard is emptied in init, so the
 * fallback test sees only text the sheet put there.
 */
#include "config/app_config.h"
#include "platform/desktop_url_handler.h"
#include "views/main/sheets/feedback_sheet.h"

#include "services/store/account_store.h"
#include "support/demo_store_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

using namespace kivo;

namespace {

// Builds a User with id 1. A nullopt loginname exercises the "-" placeholder in the user line.
User user(std::optional<QString> loginname, QString nick) {
    User u;
    u.id = 1;
    u.loginname = std::move(loginname);
    u.nick = std::move(nick);
    return u;
}

} // namespace

class TestFeedbackSheet : public QObject {
    Q_OBJECT
    test::DemoStoreFixture m_fx;
    std::unique_ptr<AppState> m_store;
    // Every URL the sheet asked the handler to open, in order.
    QList<QUrl> m_opened;
    // Returned by the handler: true means the mail client opened, false means it was refused.
    bool m_mailClient = true;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fx.start()); }
    void init() {
        m_store = m_fx.makeStore(std::chrono::milliseconds(400));
        QVERIFY(m_fx.waitForBootstrap(*m_store));
        m_opened.clear();
        m_mailClient = true;
        // The lambda captures this. cleanup installs an empty handler, so the capture is not used
        // after the test.
        setDesktopUrlHandler([this](const QUrl& url) {
            m_opened.append(url);
            return m_mailClient;
        });
        QGuiApplication::clipboard()->clear();
    }
    void cleanup() {
        setDesktopUrlHandler({});
        m_store.reset();
    }

    // Each row gives content, contact, an optional user and the exact expected body. Version and
    // system are passed as fixed strings, so the tail is the same in every row.
    void mailBody_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<std::optional<User>>("who");
        QTest::addColumn<QString>("body");
        const QString tail = u"\n版本: Kivo 1.0\n系统: Linux 6"_qs;
        // The whole content is trimmed, so the leading spaces and newline and the trailing " \n\n"
        // go. An empty contact gets the placeholder text, and no user gives "- / -".
        QTest::newRow("trimmed, no contact, no user")
            << u"  \n第一行\n第二行 \n\n"_qs << QString() << std::optional<User>()
            << u"第一行\n第二行\n\n——\n联系方式: 未填写\n用户: - / -"_qs + tail;
        // A contact made only of spaces is not trimmed: the three spaces appear after the label.
        QTest::newRow("contact of spaces stays")
            << u"x"_qs << u"   "_qs << std::optional<User>(user(u"demo"_qs, u"演示"_qs))
            << u"x\n\n——\n联系方式:    \n用户: demo / 演示"_qs + tail;
        QTest::newRow("user without login name")
            << u"x"_qs << u"a@b.c"_qs << std::optional<User>(user(std::nullopt, u"演示"_qs))
            << u"x\n\n——\n联系方式: a@b.c\n用户: - / 演示"_qs + tail;
    }
    void mailBody() {
        QFETCH(QString, content);
        QFETCH(QString, contact);
        QFETCH(std::optional<User>, who);
        QFETCH(QString, body);
        QCOMPARE(FeedbackSheet::mailBody(content, contact, who, u"Kivo 1.0"_qs, u"Linux 6"_qs),
                 body);
    }

    // In the raw encoding, '+', space, '&', '=' and newline must all be percent-escaped. Otherwise
    // a decoder would read '+' as a space and split the body at '&' or '='. The decoded subject
    // and body must round-trip exactly.
    void mailLinkEncodesEverything() {
        const QString body = u"a+b & c=d\n你好 100%"_qs;
        const auto link = FeedbackSheet::mailLink(u"feedback@kivo.chat"_qs, body);
        QVERIFY(link);
        QCOMPARE(link->scheme(), u"mailto"_qs);
        QCOMPARE(link->path(), u"feedback@kivo.chat"_qs);
        const QByteArray encoded = link->toEncoded();
        QVERIFY(encoded.contains("a%2Bb%20%26%20c%3Dd%0A"));
        QUrlQuery query(*link);
        QCOMPARE(query.queryItemValue(u"subject"_qs, QUrl::FullyDecoded), u"【Kivo】意见反馈"_qs);
        QCOMPARE(query.queryItemValue(u"body"_qs, QUrl::FullyDecoded), body);
    }

    // Whitespace-only text keeps the button disabled, and calling send() directly then opens
    // nothing and leaves the sheet shown. Real text enables the button and makes it the default,
    // so Enter sends.
    void sendNeedsADescription() {
        FeedbackSheet sheet(*m_store);
        sheet.show();
        QVERIFY(!sheet.sendButton()->isEnabled());
        sheet.contentEditor()->setPlainText(u"  \n\t "_qs);
        QVERIFY(!sheet.sendButton()->isEnabled());
        sheet.send();
        QVERIFY(m_opened.isEmpty());
        QVERIFY(sheet.isVisible());
        sheet.contentEditor()->setPlainText(u"崩溃了"_qs);
        QVERIFY(sheet.sendButton()->isEnabled());
        QVERIFY(sheet.sendButton()->isDefault());
    }

    // The leading spaces and trailing newline of the content are trimmed. With no user on this
    // store the user line is "- / -". The check stops at the version, because the system line
    // depends on the host.
    void sendOpensTheMailClient() {
        FeedbackSheet sheet(*m_store);
        sheet.show();
        sheet.contentEditor()->setPlainText(u"  崩溃了\n"_qs);
        sheet.contactField()->setText(u"a@b.c"_qs);
        sheet.sendButton()->click();
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().scheme(), u"mailto"_qs);
        const QString body =
            QUrlQuery(m_opened.first()).queryItemValue(u"body"_qs, QUrl::FullyDecoded);
        QVERIFY(body.startsWith(u"崩溃了\n\n——\n联系方式: a@b.c\n用户: - / -\n版本: Kivo "_qs +
                                AppConfig::appVersion()));
        QVERIFY(!sheet.isVisible());
        QTRY_COMPARE(m_store->account()->toastMessage(), u"已打开邮件客户端"_qs);
        // After showing, the toast empties again on its own.
        QTRY_COMPARE(m_store->account()->toastMessage(), QString());
    }

    // No mail client: the text is not lost but copied, and the toast says so.
    void refusedLinkGoesToClipboard() {
        // With the handler refusing, the URL is still tried exactly once, and then the body goes
        // to the clipboard. The sheet still closes.
        m_mailClient = false;
        FeedbackSheet sheet(*m_store);
        sheet.show();
        sheet.contentEditor()->setPlainText(u"崩溃了"_qs);
        sheet.send();
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(
            QGuiApplication::clipboard()->text().startsWith(u"崩溃了\n\n——\n联系方式: 未填写"_qs));
        QVERIFY(!sheet.isVisible());
        QTRY_COMPARE(m_store->account()->toastMessage(), u"已复制反馈内容，可粘贴发送"_qs);
    }

    // The version row text must match the "Kivo <version>" used in the body. The system text
    // depends on the host, so it is only checked to be non-empty.
    void versionRowMatchesBody() {
        QCOMPARE(FeedbackSheet::versionText(), u"Kivo "_qs + AppConfig::appVersion());
        QVERIFY(!FeedbackSheet::systemText().isEmpty());
    }
};

QTEST_MAIN(TestFeedbackSheet)
#include "test_feedback_sheet.moc"
