/*
 * Tests FreedesktopNotificationBackend against a fake notification daemon exported on a private
 * D-Bus bus, so every Notify call the backend makes is recorded and can be checked argument by
 * argument. The test class opens two named connections to that bus. The backend runs on the client
 * connection. The daemon object is registered on the server connection, and each test that needs
 * the service claims its well-known name there; cleanup releases the name, so a test that does not
 * claim it sees no service at all. Signals the daemon would send, ActionInvoked and
 * NotificationClosed, are built by hand and sent from a chosen connection, and test::runTask
 * drives each backend coroutine to its result. init clears the recorded calls and the refusal flag
 * before every test, while nextId and live carry over between tests.
 */
#include "platform/linux/freedesktop_notification_backend.h"
#include "services/notices/app_notice_center.h"
#include "services/notifications/desktop_notify.h"
#include "support/private_bus.h"
#include "support/task_runner.h"
#include "support/test_env.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <vector>

using namespace kivo;

namespace {

// One recorded Notify request, holding every argument the daemon received except the icon, which
// Notify discards unnamed.
struct NotifyCall {
    QString appName;
    uint replacesId = 0;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
};

// A notification daemon of our own on the private bus.
class FakeNotificationDaemon : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Returned as-is by GetCapabilities. The default has actions and body but no body-markup, and
    // a test may change it before the backend asks.
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    QList<NotifyCall> calls;
    // When set, Notify answers with an AccessDenied D-Bus error and records nothing.
    bool refuse = false;
    // Id given to the next new notification. init never resets it, so it keeps rising across
    // tests, and tests work out ids from it rather than from fixed numbers.
    uint nextId = 100;
    // The notifications on screen: a replacement of one no longer there
    // shows a new one, as the service does.
    QSet<uint> live;

public slots:
    QStringList GetCapabilities() { return capabilities; }
    // Records the call first, then keeps replacesId only when it names a live notification; a zero
    // or stale replacesId gets a fresh id. With live = {100} and nextId 101, replacesId 100
    // returns 100, while replacesId 7 returns 101 and leaves nextId at 102.
    uint Notify(const QString& appName, uint replacesId, const QString&, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout) {
        if (refuse) {
            // After sendErrorReply from QDBusContext, the reply to this call is the error, so the
            // 0 returned below never reaches the caller.
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("notifications are off"));
            return 0;
        }
        calls.append({appName, replacesId, summary, body, actions, hints, timeout});
        if (replacesId != 0 && live.contains(replacesId)) return replacesId;
        live.insert(nextId);
        return nextId++;
    }
};

// Counts the service's closed signals as a client of the bus sees them.
class ClosedProbe : public QObject {
    Q_OBJECT
public:
    int count = 0;
public slots:
    // The arguments are ignored; only the number of NotificationClosed signals delivered to this
    // client matters.
    void closed(uint, uint) { ++count; }
};

} // namespace

class TestFreedesktopNotificationBackend : public QObject {
    Q_OBJECT
private:
    test::TestEnvironment m_env;
    test::PrivateBus m_bus;
    // Optional because the connections can only be opened once the private bus has started in
    // initTestCase.
    std::optional<QDBusConnection> m_client;
    std::optional<QDBusConnection> m_server;
    FakeNotificationDaemon m_daemon;

    // Builds the daemon's ActionInvoked signal and sends it from whichever connection is passed
    // in, so a test can send it both from the service owner and from an unrelated client on the
    // same bus.
    void emitActionInvoked(QDBusConnection& from, uint id, const QString& key) {
        QDBusMessage signal = QDBusMessage::createSignal(FreedesktopNotificationBackend::kPath,
                                                         FreedesktopNotificationBackend::kInterface,
                                                         QStringLiteral("ActionInvoked"));
        signal << id << key;
        QVERIFY(from.send(signal));
    }

private slots:
    void initTestCase() {
        // Without a private bus the whole case is skipped instead of failing.
        if (!m_bus.start()) QSKIP(qPrintable(m_bus.error()));
        m_client = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("client"));
        m_server = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("daemon"));
        QVERIFY(m_client->isConnected());
        QVERIFY(m_server->isConnected());
        // ExportAllSlots makes GetCapabilities and Notify callable as D-Bus methods at the
        // backend's object path; the service name itself is claimed per test.
        QVERIFY(m_server->registerObject(FreedesktopNotificationBackend::kPath, &m_daemon,
                                         QDBusConnection::ExportAllSlots));
    }
    void init() {
        m_daemon.calls.clear();
        m_daemon.refuse = false;
    }
    // Releasing the name after every test means the next test starts with no owner unless it
    // registers one itself.
    void cleanup() { m_server->unregisterService(FreedesktopNotificationBackend::kService); }

    // No test has claimed the service name here, so the backend must report denied, answer false
    // when asked, and fail add with a NotificationError.
    void noServiceMeansDenied() {
        FreedesktopNotificationBackend backend(*m_client);
        const auto status = test::runTask(backend.authorizationStatus());
        QCOMPARE(status.value, std::optional(NotificationAuthorization::denied));
        const auto asked = test::runTask(backend.requestAuthorization());
        QCOMPARE(asked.value, std::optional(false));
        QVERIFY(test::runTask(backend.add({})).errorAs<NotificationError>());
    }

    // A connection to a socket path that does not exist is never connected, and that must read as
    // denied too.
    void noBusMeansDenied() {
        FreedesktopNotificationBackend backend(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere")));
        QCOMPARE(test::runTask(backend.authorizationStatus()).value,
                 std::optional(NotificationAuthorization::denied));
    }

    // In the plain row the body must arrive unchanged. When the daemon advertises body-markup, the
    // backend must escape <, > and & so the text is not rendered as markup. The sound column
    // varies separately, so both sound hints get checked.
    void notificationReachesTheDaemon_data() {
        QTest::addColumn<bool>("markup");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<QString>("body");
        QTest::newRow("plain service") << false << true << "a <b>bold</b> & more";
        QTest::newRow("markup service") << true << false << "a &lt;b&gt;bold&lt;/b&gt; &amp; more";
    }
    void notificationReachesTheDaemon() {
        QFETCH(bool, markup);
        QFETCH(bool, sound);
        QFETCH(QString, body);
        // Set explicitly because capabilities stay on the shared daemon between rows and tests.
        m_daemon.capabilities = {QStringLiteral("actions"), QStringLiteral("body")};
        if (markup) m_daemon.capabilities << QStringLiteral("body-markup");
        QVERIFY(m_server->registerService(FreedesktopNotificationBackend::kService));
        FreedesktopNotificationBackend backend(*m_client);
        QCOMPARE(test::runTask(backend.authorizationStatus()).value,
                 std::optional(NotificationAuthorization::authorized));

        DesktopNotification n;
        n.title = QStringLiteral("Alice");
        n.body = QStringLiteral("a <b>bold</b> & more");
        n.sound = sound;
        n.userInfo = {{QStringLiteral("chatlinkid"), QVariant::fromValue<qint64>(5)}};
        const auto added = test::runTask(backend.add(n));
        QVERIFY(!added.error);
        QCOMPARE(m_daemon.calls.size(), 1);
        const NotifyCall& call = m_daemon.calls.constFirst();
        QCOMPARE(call.appName, QStringLiteral("Kivo"));
        QCOMPARE(call.summary, QStringLiteral("Alice"));
        QCOMPARE(call.body, body);
        QVERIFY(call.actions.contains(QStringLiteral("default")));
        QCOMPARE(call.hints.value(QStringLiteral("urgency")).toInt(), 1);
        // With sound on, a sound-name hint is sent and suppress-sound is false; with sound off,
        // there is no sound-name and suppress-sound is true.
        QCOMPARE(call.hints.contains(QStringLiteral("sound-name")), sound);
        QCOMPARE(call.hints.value(QStringLiteral("suppress-sound")).toBool(), !sound);
    }

    // The text of the daemon's D-Bus error must come back as the NotificationError description.
    void refusalBecomesAnError() {
        QVERIFY(m_server->registerService(FreedesktopNotificationBackend::kService));
        m_daemon.refuse = true;
        FreedesktopNotificationBackend backend(*m_client);
        const auto added = test::runTask(backend.add({}));
        const auto error = added.errorAs<NotificationError>();
        QVERIFY(error);
        QCOMPARE(error->description(), QStringLiteral("notifications are off"));
    }

    void clickReportsTheUserInfo() {
        QVERIFY(m_server->registerService(FreedesktopNotificationBackend::kService));
        FreedesktopNotificationBackend backend(*m_client);
        DesktopNotification n;
        n.userInfo = {{QStringLiteral("chatlinkid"), QVariant::fromValue<qint64>(777)}};
        QVERIFY(!test::runTask(backend.add(n)).error);
        // add created exactly one new notification, so the last id handed out is this
        // notification's.
        const uint id = m_daemon.nextId - 1;
        QSignalSpy spy(&backend, &NotificationBackend::clicked);

        // Another program on the bus cannot click for the daemon.
        QDBusConnection stranger =
            QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("stranger"));
        emitActionInvoked(stranger, id, QStringLiteral("default"));
        // Other actions and unknown notifications are not clicks on ours.
        emitActionInvoked(*m_server, id, QStringLiteral("other"));
        // The daemon's ids start at 100, so 5 names no notification of this backend.
        emitActionInvoked(*m_server, 5, QStringLiteral("default"));
        // Only this signal comes from the owner, for this notification, with the default key, so
        // exactly one clicked signal is expected.
        emitActionInvoked(*m_server, id, QStringLiteral("default"));
        QTRY_COMPARE(spy.size(), 1);
        // The first argument of clicked is the notification's userInfo map, so the chat id
        // survives the round trip.
        QCOMPARE(spy[0][0].toMap().value(QStringLiteral("chatlinkid")).toLongLong(), 777);
        // Closes the named connection so it does not outlive the test and its name can be reused.
        QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
    }

    // One notification per chat: the next one for the same chat replaces it.
    void aChatsNextNotificationReplacesItsLast() {
        QVERIFY(m_server->registerService(FreedesktopNotificationBackend::kService));
        FreedesktopNotificationBackend backend(*m_client);
        auto forChat = [](qint64 chat, const QString& body) {
            DesktopNotification n;
            n.title = QStringLiteral("t");
            n.body = body;
            n.userInfo = {{QStringLiteral("chatlinkid"), QVariant::fromValue<qint64>(chat)}};
            return n;
        };
        QVERIFY(!test::runTask(backend.add(forChat(5, QStringLiteral("a")))).error);
        QVERIFY(!test::runTask(backend.add(forChat(5, QStringLiteral("b")))).error);
        QVERIFY(!test::runTask(backend.add(forChat(6, QStringLiteral("c")))).error);
        QVERIFY(!test::runTask(backend.add({})).error); // no chat: never replaces
        QVERIFY(!test::runTask(backend.add({})).error);
        // Traced with nextId N at the start: a gets N, b replaces N and gets N back, c gets N+1,
        // and the two without a chat get N+2 and N+3, leaving nextId at N+4.
        QCOMPARE(m_daemon.calls.size(), 5);
        const uint first = m_daemon.calls[0].replacesId;
        QCOMPARE(first, 0u);
        // The daemon numbers the four new ones; the replacing one keeps its id.
        QCOMPARE(m_daemon.calls[1].replacesId, m_daemon.nextId - 4);
        QCOMPARE(m_daemon.calls[1].body, QStringLiteral("b"));
        QCOMPARE(m_daemon.calls[2].replacesId, 0u);
        QCOMPARE(m_daemon.calls[3].replacesId, 0u);
        QCOMPARE(m_daemon.calls[4].replacesId, 0u);

        // Once the desktop closed it, the chat's next notification is new.
        const uint chat5 = m_daemon.calls[1].replacesId;
        // Removing the id from live makes the daemon treat any later replacement of it as new,
        // like a desktop where the notification was dismissed; the backend learns of this only
        // from the signal sent below.
        m_daemon.live.remove(chat5);
        ClosedProbe probe;
        // Subscribes on the same client connection as the backend and matches the service name, so
        // the probe only counts the signal if it comes from the name's owner.
        QVERIFY(m_client->connect(
            FreedesktopNotificationBackend::kService, FreedesktopNotificationBackend::kPath,
            FreedesktopNotificationBackend::kInterface, QStringLiteral("NotificationClosed"),
            &probe, SLOT(closed(uint, uint))));
        QDBusMessage closed = QDBusMessage::createSignal(FreedesktopNotificationBackend::kPath,
                                                         FreedesktopNotificationBackend::kInterface,
                                                         QStringLiteral("NotificationClosed"));
        // The second argument is the close reason, which the probe ignores.
        closed << chat5 << uint(1);
        QVERIFY(m_server->send(closed));
        // The backend has the signal once a client of the same bus has it.
        QTRY_COMPARE_WITH_TIMEOUT(probe.count, 1, 5000);
        m_daemon.calls.clear();
        QVERIFY(!test::runTask(backend.add(forChat(5, QStringLiteral("d")))).error);
        QCOMPARE(m_daemon.calls.size(), 1);
        // replacesId 0 shows that the backend dropped chat 5's remembered id after the close.
        QCOMPARE(m_daemon.calls.first().replacesId, 0u);
    }

    // A burst for one chat while the service is still answering the first
    // ends with the newest message on screen, not one notification each.
    void aBurstForOneChatSendsTheNewestOnly() {
        QVERIFY(m_server->registerService(FreedesktopNotificationBackend::kService));
        FreedesktopNotificationBackend backend(*m_client);
        // All 100 adds are started before any finishes, so they overlap while the first Notify is
        // still waiting for its reply.
        std::vector<QCoro::Task<>> adding;
        for (int i = 0; i < 100; ++i) {
            DesktopNotification n;
            n.title = QStringLiteral("Dan");
            n.body = QStringLiteral("m%1").arg(i);
            n.userInfo = {{QStringLiteral("chatlinkid"), QVariant::fromValue<qint64>(44)}};
            adding.push_back(backend.add(n));
        }
        // Waits until the newest body reaches the daemon; the bodies in between may never be sent.
        QTRY_VERIFY(!m_daemon.calls.isEmpty() &&
                    m_daemon.calls.last().body == QStringLiteral("m99"));
        // At most two calls: the first, already in flight, and one replacement carrying the newest
        // body.
        QVERIFY(m_daemon.calls.size() <= 2);
        QCOMPARE(m_daemon.calls.first().body, QStringLiteral("m0"));
        // Each later call must replace the id the first call got. That id is still the last one
        // handed out, because replacing a live id creates no new one.
        for (qsizetype i = 1; i < m_daemon.calls.size(); ++i)
            QCOMPARE(m_daemon.calls[i].replacesId, m_daemon.nextId - 1);
    }

    void endToEndClickOpensTheChat() {
        QVERIFY(m_server->registerService(FreedesktopNotificationBackend::kService));
        FreedesktopNotificationBackend backend(*m_client);
        // DesktopNotify is layered on the backend. The probe makes the application look inactive,
        // and the activator counts how often it is called.
        DesktopNotify notify(backend);
        notify.setApplicationActiveProbe([] { return false; });
        int activations = 0;
        notify.setActivator([&] { ++activations; });

        // 31 is the chat id, which must come back in the notice's payload below.
        notify.postMessage(QStringLiteral("Dan"), QStringLiteral("hello"), 31);
        QTRY_COMPARE(m_daemon.calls.size(), 1);
        QCOMPARE(m_daemon.calls[0].summary, QStringLiteral("Dan"));

        QSignalSpy spy(&AppNoticeCenter::shared(), &AppNoticeCenter::posted);
        // A click on the new notification must post the open-session notice carrying the chat id
        // and call the activator once.
        emitActionInvoked(*m_server, m_daemon.nextId - 1, QStringLiteral("default"));
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("kivo.openSessionFromNotify"));
        QCOMPARE(spy[0][1].toMap().value(QStringLiteral("chatlinkid")).toLongLong(), 31);
        QCOMPARE(activations, 1);
    }
};

QTEST_GUILESS_MAIN(TestFreedesktopNotificationBackend)
#include "test_freedesktop_notification_backend.moc"
