#pragma once

#include "platform/notification_backend.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

namespace kivo {

class MessageSound;

// Notifications through the freedesktop notification service on the session
// bus. A bus without that service counts as a refused permission. Clicking a
// notification (its default action) reports the notification's user info.
// A chat has one notification at most: a new one for the same chat replaces
// the one on screen (replaces_id), and of several that come while the
// service has not yet answered for the first, only the newest follows it.
class FreedesktopNotificationBackend : public NotificationBackend {
    Q_OBJECT
public:
    inline static const QString kService = QStringLiteral("org.freedesktop.Notifications");
    inline static const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    inline static const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
    // Notifications whose click is still remembered; older ones are forgotten.
    static constexpr int kRememberedLimit = 256;

    explicit FreedesktopNotificationBackend(QDBusConnection bus = QDBusConnection::sessionBus(),
                                            QObject* parent = nullptr);
    ~FreedesktopNotificationBackend() override;

    QCoro::Task<NotificationAuthorization> authorizationStatus() override;
    // The service cannot ask the user: granted exactly when it exists.
    QCoro::Task<bool> requestAuthorization() override;
    QCoro::Task<> add(DesktopNotification notification) override;
    void playMessageSound() override;

    MessageSound& sound() { return *m_sound; }

    // "&", "<" and ">" as entities, for services that read markup in bodies.
    static QString escapeMarkup(const QString& text);

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    struct ChatNotification {
        uint id = 0; // the service's id of the one on screen; 0 for none
        bool inFlight = false;
        std::optional<DesktopNotification> waiting;
    };

    QCoro::Task<QStringList> capabilities();
    // Sends one notification; the service's id for it. Throws
    // NotificationError.
    QCoro::Task<uint> notify(DesktopNotification notification, uint replaces);
    void remember(uint id, const QVariantMap& userInfo);
    static std::optional<qint64> chatOf(const DesktopNotification& notification);

    QDBusConnection m_bus;
    MessageSound* m_sound = nullptr;
    std::optional<QStringList> m_capabilities;
    // The bus's answer on whether the service is there, while one is being
    // asked for: a burst of messages waits for the same answer.
    std::optional<QDBusPendingCall> m_ownerQuery;
    QHash<uint, QVariantMap> m_userInfo;
    QList<uint> m_order;
    QHash<qint64, ChatNotification> m_byChat;
};

} // namespace kivo
