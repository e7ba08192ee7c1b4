#pragma once

#include <QObject>
#include <QVariantMap>

namespace kivo {

struct DesktopNotification;

// What happens when the desktop shows or the user clicks one of our
// notifications.
class NotifyCenterDelegate : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // A notification while the application is in front: our banner instead
    // of the desktop's, and the message sound when it is on.
    void willPresent(const DesktopNotification& notification);
    // The user clicked a notification: posts "kivo.openSessionFromNotify"
    // when its user info holds a readable "chatlinkid" (0 and negative ids
    // too), then activates the application.
    void didReceive(const QVariantMap& userInfo);
};

} // namespace kivo
