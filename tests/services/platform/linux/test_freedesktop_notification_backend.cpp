#include "platform/linux/freedesktop_notification_backend.h"
#include "services/notices/app_notice_center.h"
#include "services/notifications/desktop_notify.h"
#include "support/private_bus.h"
#include "support/task_runner.h"
#include "support/test_env.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;

namespace {

struct NotifyCall {
    QString appName;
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
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    QList<NotifyCall> calls;
    bool refuse = false;
    uint nextId = 100;

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& appName, uint, const QString&, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout) {
        if (refuse) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("notifications are off"));
            return 0;
        }
        calls.append({appName, summary, body, actions, hints, timeout});
        return nextId++;
    }
};

} // namespace

class TestFreedesktopNotificationBackend : public QObject {
    Q_OBJECT
private:
    test::TestEnvironment m_env;
    test::PrivateBus m_bus;
    std::optional<QDBusConnection> m_client;
    std::optional<QDBusConnection> m_server;
    FakeNotificationDaemon m_daemon;

    void emitActionInvoked(QDBusConnection& from, uint id, const QString& key) {
        QDBusMessage signal = QDBusMessage::createSignal(FreedesktopNotificationBackend::kPath,
                                                         FreedesktopNotificationBackend::kInterface,
                                                         QStringLiteral("ActionInvoked"));
        signal << id << key;
        QVERIFY(from.send(signal));
    }

private slots:
    void initTestCase() {
        if (!m_bus.start()) QSKIP(qPrintable(m_bus.error()));
        m_client = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("client"));
        m_server = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("daemon"));
        QVERIFY(m_client->isConnected());
        QVERIFY(m_server->isConnected());
        QVERIFY(m_server->registerObject(FreedesktopNotificationBackend::kPath, &m_daemon,
                                         QDBusConnection::ExportAllSlots));
    }
    void init() {
        m_daemon.calls.clear();
        m_daemon.refuse = false;
    }
    void cleanup() { m_server->unregisterService(FreedesktopNotificationBackend::kService); }

    void noServiceMeansDenied() {
        FreedesktopNotificationBackend backend(*m_client);
        const auto status = test::runTask(backend.authorizationStatus());
        QCOMPARE(status.value, std::optional(NotificationAuthorization::denied));
        const auto asked = test::runTask(backend.requestAuthorization());
        QCOMPARE(asked.value, std::optional(false));
        QVERIFY(test::runTask(backend.add({})).errorAs<NotificationError>());
    }

    void noBusMeansDenied() {
        FreedesktopNotificationBackend backend(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere")));
        QCOMPARE(test::runTask(backend.authorizationStatus()).value,
                 std::optional(NotificationAuthorization::denied));
    }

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
        QCOMPARE(call.hints.contains(QStringLiteral("sound-name")), sound);
        QCOMPARE(call.hints.value(QStringLiteral("suppress-sound")).toBool(), !sound);
    }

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
        const uint id = m_daemon.nextId - 1;
        QSignalSpy spy(&backend, &NotificationBackend::clicked);

        // Another program on the bus cannot click for the daemon.
        QDBusConnection stranger =
            QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("stranger"));
        emitActionInvoked(stranger, id, QStringLiteral("default"));
        // Other actions and unknown notifications are not clicks on ours.
        emitActionInvoked(*m_server, id, QStringLiteral("other"));
        emitActionInvoked(*m_server, 5, QStringLiteral("default"));
        emitActionInvoked(*m_server, id, QStringLiteral("default"));
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toMap().value(QStringLiteral("chatlinkid")).toLongLong(), 777);
        QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
    }

    void endToEndClickOpensTheChat() {
        QVERIFY(m_server->registerService(FreedesktopNotificationBackend::kService));
        FreedesktopNotificationBackend backend(*m_client);
        DesktopNotify::setBackend(&backend);
        DesktopNotify::setApplicationActiveProbe([] { return false; });
        int activations = 0;
        DesktopNotify::setActivator([&] { ++activations; });

        DesktopNotify::postMessage(QStringLiteral("Dan"), QStringLiteral("hello"), 31);
        QTRY_COMPARE(m_daemon.calls.size(), 1);
        QCOMPARE(m_daemon.calls[0].summary, QStringLiteral("Dan"));

        QSignalSpy spy(&AppNoticeCenter::shared(), &AppNoticeCenter::posted);
        emitActionInvoked(*m_server, m_daemon.nextId - 1, QStringLiteral("default"));
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("kivo.openSessionFromNotify"));
        QCOMPARE(spy[0][1].toMap().value(QStringLiteral("chatlinkid")).toLongLong(), 31);
        QCOMPARE(activations, 1);
        DesktopNotify::setBackend(nullptr);
        DesktopNotify::setActivator({});
    }
};

QTEST_GUILESS_MAIN(TestFreedesktopNotificationBackend)
#include "test_freedesktop_notification_backend.moc"
