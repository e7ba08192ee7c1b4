#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <exception>
#include <optional>

namespace kivo {

// The desktop's permission to show notifications, in the order of the
// platform's own codes.
enum class NotificationAuthorization {
    notDetermined = 0,
    denied = 1,
    authorized = 2,
    provisional = 3,
    ephemeral = 4,
};

// One notification handed to the desktop.
struct DesktopNotification {
    QString identifier;
    QString title;
    QString body;
    bool sound = false;
    // {"chatlinkid": qint64} when the notification belongs to a chat.
    QVariantMap userInfo;
};

// A refusal of the desktop, with its text.
class NotificationError : public std::exception {
public:
    explicit NotificationError(QString description)
        : m_description(std::move(description))
        , m_utf8(m_description.toUtf8()) {}
    const char* what() const noexcept override { return m_utf8.constData(); }
    QString description() const { return m_description; }

private:
    QString m_description;
    QByteArray m_utf8;
};

// The desktop's notification centre. Operations run on the GUI thread.
class NotificationBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<NotificationAuthorization> authorizationStatus() = 0;
    // Asks the user; true when granted. Throws NotificationError.
    virtual QCoro::Task<bool> requestAuthorization() = 0;
    // Shows the notification. Throws NotificationError.
    virtual QCoro::Task<> add(DesktopNotification notification) = 0;
    // The short alert of a new message.
    virtual void playMessageSound() = 0;

signals:
    // The user clicked a notification: its user info.
    void clicked(const QVariantMap& userInfo);
};

} // namespace kivo
