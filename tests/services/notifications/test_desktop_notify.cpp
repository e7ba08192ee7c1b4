/*
 * Each test drives a DesktopNotify built in init over a FakeNotificationBackend. The backend's
 * fields set the permission status, the answer to a permission request and injected errors, and
 * its counters record added notifications, fallback sounds, status reads and requests. The
 * application-active probe, the activator and the banner presenter are hooked to fields of the
 * test, so a test can route a message to the in-app banner and count window activations.
 * Preferences go through UserDefaults, and clicks are observed as AppNoticeCenter posted signals.
 * Results arrive asynchronously, so they are awaited with QTRY, or with settle where the check is
 * that something stays unchanged.
 */
#include "platform/fake_notification_backend.h"
#include "services/notices/app_notice_center.h"
#include "services/notifications/banner_presenter.h"
#include "services/notifications/desktop_notify.h"
#include "settings/local_prefs.h"
#include "settings/user_defaults.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;

// Registers the optional id so that QTest data columns and QFETCH can carry it.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// One call to the banner presenter, as recorded by FakeBanner.
struct Presented {
    QString title;
    QString body;
    std::optional<qint64> sessionId;
};

// Records every banner it is asked to show instead of displaying one.
class FakeBanner : public BannerPresenter {
public:
    void present(const QString& title, const QString& body,
                 std::optional<qint64> sessionId) override {
        shown.append({title, body, sessionId});
    }
    QList<Presented> shown;
};

// A UUID in upper-case hex, grouped 8-4-4-4-12 and without braces, matched against the tail of a
// notification identifier.
const QRegularExpression
    kUuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));

} // namespace

class TestDesktopNotify : public QObject {
    Q_OBJECT
private:
    test::TestEnvironment m_env;
    // Owns the backend; m_backend points at the same object for the tests' use.
    std::unique_ptr<FakeNotificationBackend> m_ownBackend;
    FakeNotificationBackend* m_backend = nullptr;
    // DesktopNotify receives the backend by reference and the banner by pointer, so it must be
    // gone before either of them.
    std::unique_ptr<DesktopNotify> m_notify;
    FakeBanner m_banner;
    // The value returned by the application-active probe; true sends messages to the banner
    // instead of the backend.
    bool m_active = false;
    // Counts calls of the activator, which every click in these tests must trigger exactly once.
    int m_activations = 0;

    void setPrefs(bool notify, bool sound) {
        UserDefaults::setValue(QString::fromLatin1(LocalPrefs::kDesktopNotify), notify);
        UserDefaults::setValue(QString::fromLatin1(LocalPrefs::kMsgSound), sound);
    }

    // Lets the fire-and-forget operations finish.
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

private slots:
    void init() {
        m_env.resetDefaults();
        // The old DesktopNotify goes first because it holds a reference to the backend that the
        // next line replaces.
        m_notify.reset();
        m_ownBackend = std::make_unique<FakeNotificationBackend>();
        m_backend = m_ownBackend.get();
        m_notify = std::make_unique<DesktopNotify>(*m_backend);
        m_notify->setApplicationActiveProbe([this] { return m_active; });
        m_notify->setActivator([this] { ++m_activations; });
        m_notify->setBannerPresenter(&m_banner);
        m_banner.shown.clear();
        m_active = false;
        m_activations = 0;
    }
    // Members are destroyed in reverse order, so m_banner would go before m_notify, which still
    // points at it; resetting here ends m_notify first.
    void cleanupTestCase() { m_notify.reset(); }

    void preferencesAreOnWhenNeverSet() {
        // After resetDefaults neither key is set, and both preferences read as on.
        QVERIFY(LocalPrefs::desktopNotifyEnabled());
        QVERIFY(LocalPrefs::messageSoundEnabled());
    }

    void authorisedMessageIsDelivered() {
        test::LogCapture log;
        m_notify->postMessage(QStringLiteral("Alice"), QStringLiteral("hi"), 1234);
        QTRY_COMPARE(m_backend->added.size(), 1);
        const DesktopNotification& n = m_backend->added.constFirst();
        QCOMPARE(n.title, QStringLiteral("Alice"));
        QCOMPARE(n.body, QStringLiteral("hi"));
        // A delivered notification carries its own sound, so no separate fallback sound is played.
        QVERIFY(n.sound);
        QCOMPARE(n.userInfo, QVariantMap({{"chatlinkid", QVariant::fromValue<qint64>(1234)}}));
        QVERIFY(n.identifier.startsWith(QStringLiteral("kivo-msg-1234-")));
        // The identifier is kivo-msg-, the chat id 1234 and a dash, 14 characters in all, followed
        // by the UUID this pattern checks.
        QVERIFY(kUuid.match(n.identifier.mid(14)).hasMatch());
        QTRY_VERIFY(log.contains(QStringLiteral("[notify] delivered: Alice")));
        QCOMPARE(m_backend->soundsPlayed, 0);
    }

    void emptyTextsGetStandIns() {
        test::LogCapture log;
        m_notify->postMessage({}, {}, std::nullopt);
        QTRY_COMPARE(m_backend->added.size(), 1);
        // An empty title becomes Kivo and an empty body becomes a fixed default text. Without a
        // session id, userInfo stays empty and the identifier uses test in place of the id.
        QCOMPARE(m_backend->added[0].title, QStringLiteral("Kivo"));
        QCOMPARE(m_backend->added[0].body, QStringLiteral("你收到一条新消息"));
        QVERIFY(m_backend->added[0].userInfo.isEmpty());
        QVERIFY(m_backend->added[0].identifier.startsWith(QStringLiteral("kivo-msg-test-")));
        // The log shows the title as it was passed.
        QTRY_VERIFY(log.contains(QStringLiteral("[notify] delivered: ")));
    }

    void identifiersAreUnique() {
        m_notify->postMessage(QStringLiteral("a"), QStringLiteral("b"), 7);
        m_notify->postMessage(QStringLiteral("a"), QStringLiteral("b"), 7);
        QTRY_COMPARE(m_backend->added.size(), 2);
        // The same chat and text still get different identifiers, so they must differ in the UUID
        // part. The static form shows the layout: chat -5 gives kivo-msg--5- followed by the UUID
        // in upper case, with its braces dropped.
        QVERIFY(m_backend->added[0].identifier != m_backend->added[1].identifier);
        QCOMPARE(DesktopNotify::notificationIdentifier(
                     -5, QUuid(QStringLiteral("{0f14d0ab-9605-4a62-a9e4-5ed26688389b}"))),
                 QStringLiteral("kivo-msg--5-0F14D0AB-9605-4A62-A9E4-5ED26688389B"));
    }

    void soundOffMeansSilentNotifications() {
        setPrefs(true, false);
        m_notify->postMessage(QStringLiteral("t"), QStringLiteral("b"), 1);
        QTRY_COMPARE(m_backend->added.size(), 1);
        // With sounds off the notification is still added, only marked silent.
        QVERIFY(!m_backend->added[0].sound);
    }

    void undecidedPermissionIsAskedFor_data() {
        QTest::addColumn<bool>("grant");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<int>("delivered");
        QTest::addColumn<int>("sounds");
        // With the permission undecided, a request is made. A grant delivers the message with no
        // fallback sound, while a refusal or a request error delivers nothing and plays the
        // fallback sound only when the sound preference is on.
        QTest::newRow("granted") << true << false << true << 1 << 0;
        QTest::newRow("refused") << false << false << true << 0 << 1;
        QTest::newRow("refused, sound off") << false << false << false << 0 << 0;
        QTest::newRow("error") << true << true << true << 0 << 1;
    }
    void undecidedPermissionIsAskedFor() {
        QFETCH(bool, grant);
        QFETCH(bool, fails);
        QFETCH(bool, sound);
        QFETCH(int, delivered);
        QFETCH(int, sounds);
        setPrefs(true, sound);
        m_backend->status = NotificationAuthorization::notDetermined;
        m_backend->grant = grant;
        if (fails) m_backend->requestError = QStringLiteral("boom");
        test::LogCapture log;
        m_notify->postMessage(QStringLiteral("t"), QStringLiteral("b"), 1);
        // Settling before and after the request lets both the request and its reply run before the
        // counts are read.
        settle();
        QTRY_COMPARE(m_backend->authorizationRequests, 1);
        settle();
        QCOMPARE(m_backend->added.size(), delivered);
        QCOMPARE(m_backend->soundsPlayed, sounds);
        // Errors of the request are not logged.
        QVERIFY(!log.anyStartsWith(QStringLiteral("[notify] auth")));
    }

    void deniedPlaysTheSoundAndLogsNoMessageText() {
        m_backend->status = NotificationAuthorization::denied;
        test::LogCapture log;
        const QString secret = QStringLiteral("the decrypted secret text");
        m_notify->postMessage(QStringLiteral("Bob"), secret, 9);
        QTRY_COMPARE(m_backend->soundsPlayed, 1);
        QCOMPARE(m_backend->added.size(), 0);
        const QStringList lines = log.linesStartingWith(QStringLiteral("[notify] skipped"));
        // The skipped line names the sender and gives only the body's length: the secret text has
        // 25 characters.
        QCOMPARE(lines, QStringList{QStringLiteral("[notify] skipped (denied): Bob — (25 chars)")});
        for (const QString& line : log.lines())
            QVERIFY(!line.contains(QStringLiteral("secret")));
    }

    void addFailureIsLoggedWithTheFallbackSound() {
        m_backend->addError = QStringLiteral("service gone");
        test::LogCapture log;
        m_notify->postMessage(QStringLiteral("t"), QStringLiteral("b"), 1);
        QTRY_COMPARE(m_backend->soundsPlayed, 1);
        // A failed add falls back to the sound and logs the backend's error text instead of a
        // delivery.
        QVERIFY(log.contains(QStringLiteral("[notify] add failed: service gone")));
        QVERIFY(!log.anyStartsWith(QStringLiteral("[notify] delivered")));
    }

    void preferencesOffSkipThePermission_data() {
        QTest::addColumn<bool>("sound");
        QTest::newRow("sound on") << true;
        QTest::newRow("both off") << false;
    }
    void preferencesOffSkipThePermission() {
        QFETCH(bool, sound);
        // With desktop notifications off, the sound is still played when it is on, but nothing
        // reaches the backend and its permission is never read.
        setPrefs(false, sound);
        m_notify->postMessage(QStringLiteral("t"), QStringLiteral("b"), 1);
        // At once, without reading the permission.
        QCOMPARE(m_backend->soundsPlayed, sound ? 1 : 0);
        settle();
        QCOMPARE(m_backend->statusReads, 0);
        QCOMPARE(m_backend->added.size(), 0);
    }

    void activeApplicationShowsTheBanner_data() {
        QTest::addColumn<bool>("sound");
        QTest::newRow("with sound") << true;
        QTest::newRow("without sound") << false;
    }
    void activeApplicationShowsTheBanner() {
        QFETCH(bool, sound);
        setPrefs(true, sound);
        m_active = true;
        // The active application gets the banner with the body as passed, markup included, and
        // with the session id. The backend receives nothing, while the sound follows the
        // preference.
        m_notify->postMessage(QStringLiteral("Carol"), QStringLiteral("<b>x</b>"), 55);
        QTRY_COMPARE(m_banner.shown.size(), 1);
        QCOMPARE(m_banner.shown[0].title, QStringLiteral("Carol"));
        QCOMPARE(m_banner.shown[0].body, QStringLiteral("<b>x</b>"));
        QCOMPARE(m_banner.shown[0].sessionId, std::optional<qint64>(55));
        QCOMPARE(m_backend->added.size(), 0);
        QCOMPARE(m_backend->soundsPlayed, sound ? 1 : 0);
    }

    void testNotificationIgnoresThePreference() {
        setPrefs(false, true);
        // The test notification goes out even with the preference off, still reads the permission,
        // and uses the same test identifier as a message without a session id.
        m_notify->postTest();
        QTRY_COMPARE(m_backend->added.size(), 1);
        QCOMPARE(m_backend->added[0].title, QStringLiteral("Kivo"));
        QCOMPARE(m_backend->added[0].body,
                 QStringLiteral("通知测试：若能看到本条，桌面通知已正常工作"));
        QVERIFY(m_backend->added[0].identifier.startsWith(QStringLiteral("kivo-msg-test-")));
        QVERIFY(m_backend->added[0].userInfo.isEmpty());
        QVERIFY(m_backend->statusReads >= 1);
    }

    void requestingAuthorisation_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("grant");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("requests");
        // status is passed as an int and cast back in the test. Only notDetermined leads to a
        // request; denied logs advice without one, and authorized logs nothing under [notify].
        QTest::newRow("denied") << int(NotificationAuthorization::denied) << false << false
                                << "[notify] authorization denied — allow Kivo's notifications "
                                   "in the desktop's own settings"
                                << 0;
        QTest::newRow("granted") << int(NotificationAuthorization::notDetermined) << true << false
                                 << "[notify] auth granted=true" << 1;
        QTest::newRow("refused") << int(NotificationAuthorization::notDetermined) << false << false
                                 << "[notify] auth granted=false" << 1;
        QTest::newRow("error") << int(NotificationAuthorization::notDetermined) << false << true
                               << "[notify] auth error: no bus" << 1;
        QTest::newRow("authorised")
            << int(NotificationAuthorization::authorized) << false << false << "" << 0;
    }
    void requestingAuthorisation() {
        QFETCH(int, status);
        QFETCH(bool, grant);
        QFETCH(bool, fails);
        QFETCH(QString, line);
        QFETCH(int, requests);
        m_backend->status = NotificationAuthorization(status);
        m_backend->grant = grant;
        if (fails) m_backend->requestError = QStringLiteral("no bus");
        test::LogCapture log;
        m_notify->bootstrap();
        // bootstrap reads the permission exactly once before deciding whether to ask.
        QTRY_COMPARE(m_backend->statusReads, 1);
        settle();
        QCOMPARE(m_backend->authorizationRequests, requests);
        if (line.isEmpty())
            QVERIFY(!log.anyStartsWith(QStringLiteral("[notify]")));
        else
            QTRY_VERIFY(log.contains(line));
    }

    void clickOpensTheChat_data() {
        QTest::addColumn<QVariantMap>("userInfo");
        QTest::addColumn<std::optional<qint64>>("posted");
        // Builds a userInfo map with chatlinkid set to v.
        const auto info = [](const QVariant& v) { return QVariantMap{{"chatlinkid", v}}; };
        QTest::newRow("id") << info(QVariant::fromValue<qint64>(1234))
                            << std::optional<qint64>(1234);
        QTest::newRow("zero") << info(0) << std::optional<qint64>(0);
        QTest::newRow("negative") << info(-3) << std::optional<qint64>(-3);
        // Text is read as a signed decimal, so +42 posts 42. Trailing junk, a fraction and 2^63,
        // one past the qint64 maximum, post nothing, while zero and negative ids are posted as
        // they are.
        QTest::newRow("text") << info(QStringLiteral("+42")) << std::optional<qint64>(42);
        QTest::newRow("junk text") << info(QStringLiteral("4x")) << std::optional<qint64>();
        QTest::newRow("fraction") << info(1.5) << std::optional<qint64>();
        QTest::newRow("too big") << info(QVariant::fromValue<quint64>(9223372036854775808ULL))
                                 << std::optional<qint64>();
        QTest::newRow("missing") << QVariantMap() << std::optional<qint64>();
    }
    void clickOpensTheChat() {
        QFETCH(QVariantMap, userInfo);
        QFETCH(std::optional<qint64>, posted);
        QSignalSpy spy(&AppNoticeCenter::shared(), &AppNoticeCenter::posted);
        m_backend->simulateClick(userInfo);
        // The window is activated on every click, even when no chat id can be read.
        QCOMPARE(m_activations, 1);
        if (posted) {
            QCOMPARE(spy.size(), 1);
            QCOMPARE(spy[0][0].toString(), QStringLiteral("kivo.openSessionFromNotify"));
            const QVariant id = spy[0][1].toMap().value(QStringLiteral("chatlinkid"));
            // The posted id is always a qint64, whatever type userInfo carried.
            QCOMPARE(id.typeId(), int(QMetaType::LongLong));
            QCOMPARE(id.toLongLong(), *posted);
        } else {
            QCOMPARE(spy.size(), 0);
        }
    }

    void bannerClickPostsOnlyPositiveIds_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<std::optional<qint64>>("posted");
        // Banner identifiers are sid: followed by the id. Unlike system notification clicks, zero
        // and negative ids are not posted here, and other prefixes post nothing.
        QTest::newRow("id") << "sid:77" << std::optional<qint64>(77);
        QTest::newRow("no id") << "sid:" << std::optional<qint64>();
        QTest::newRow("zero") << "sid:0" << std::optional<qint64>();
        QTest::newRow("negative") << "sid:-4" << std::optional<qint64>();
        QTest::newRow("other") << "x:5" << std::optional<qint64>();
    }
    void bannerClickPostsOnlyPositiveIds() {
        QFETCH(QString, identifier);
        QFETCH(std::optional<qint64>, posted);
        QSignalSpy spy(&AppNoticeCenter::shared(), &AppNoticeCenter::posted);
        m_notify->openFromBanner(identifier);
        // Activation happens whether or not an id is posted.
        QCOMPARE(m_activations, 1);
        QCOMPARE(spy.size(), posted ? 1 : 0);
        if (posted)
            QCOMPARE(spy[0][1].toMap().value(QStringLiteral("chatlinkid")).toLongLong(), *posted);
    }

    void parsesSessionIds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::newRow("plain") << "123" << std::optional<qint64>(123);
        QTest::newRow("plus") << "+123" << std::optional<qint64>(123);
        QTest::newRow("minus") << "-123" << std::optional<qint64>(-123);
        // The whole qint64 range parses, but one past the maximum fails. At most one sign is
        // allowed, with no blanks, no decimal point and only ASCII digits, so the Arabic-Indic
        // digit is rejected.
        QTest::newRow("max") << "9223372036854775807"
                             << std::optional<qint64>(std::numeric_limits<qint64>::max());
        QTest::newRow("min") << "-9223372036854775808"
                             << std::optional<qint64>(std::numeric_limits<qint64>::min());
        QTest::newRow("overflow") << "9223372036854775808" << std::optional<qint64>();
        QTest::newRow("empty") << "" << std::optional<qint64>();
        QTest::newRow("sign only") << "-" << std::optional<qint64>();
        QTest::newRow("two signs") << "+-1" << std::optional<qint64>();
        QTest::newRow("space") << " 1" << std::optional<qint64>();
        QTest::newRow("decimal") << "1.0" << std::optional<qint64>();
        QTest::newRow("arabic digit") << "١" << std::optional<qint64>();
    }
    void parsesSessionIds() {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, id);
        QCOMPARE(DesktopNotify::parseSessionId(text), id);
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotify)
#include "test_desktop_notify.moc"
