#pragma once

#include "platform/notification_backend.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

namespace kivo {

class MessageSound;

// Notifications through the freedesktop notification service on the session
// bus. A bus without that service counts as a refused permission. Clicking a
// notification (its default action) reports the notification's user info.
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
    QCoro::Task<QStringList> capabilities();

    QDBusConnection m_bus;
    MessageSound* m_sound = nullptr;
    std::optional<QStringList> m_capabilities;
    QHash<uint, QVariantMap> m_userInfo;
    QList<uint> m_order;
};

} // namespace kivo
