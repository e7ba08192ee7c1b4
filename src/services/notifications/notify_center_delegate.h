#pragma once

#include <QObject>
#include <QVariantMap>

namespace kivo {

class DesktopNotify;
struct DesktopNotification;

// What happens when the desktop shows or the user clicks one of our
// notifications.
class NotifyCenterDelegate : public QObject {
    Q_OBJECT
public:
    explicit NotifyCenterDelegate(DesktopNotify& notify, QObject* parent = nullptr)
        : QObject(parent)
        , m_notify(notify) {}

    // A notification while the application is in front: our banner instead
    // of the desktop's, and the message sound when it is on.
    void willPresent(const DesktopNotification& notification);
    // The user clicked a notification: posts "kivo.openSessionFromNotify"
    // when its user info holds a readable "chatlinkid" (0 and negative ids
    // too), then activates the application.
    void didReceive(const QVariantMap& userInfo);

private:
    DesktopNotify& m_notify;
};

} // namespace kivo
