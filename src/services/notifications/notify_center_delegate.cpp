/*
 * Handles the desktop's notification events for DesktopNotify. willPresent shows the notification
 * through the in-app banner presenter, when one exists, and plays the message sound if the
 * preference allows it. didReceive turns a click into an open-session notice on AppNoticeCenter
 * and then brings the application to the front.
 */
#include "services/notifications/notify_center_delegate.h"

#include "platform/notification_backend.h"
#include "services/notices/app_notice_center.h"
#include "services/notifications/banner_presenter.h"
#include "services/notifications/desktop_notify.h"
#include "settings/local_prefs.h"

namespace kivo {

void NotifyCenterDelegate::willPresent(const DesktopNotification& notification) {
    // The session id is optional, and the banner is shown either way, with or without a session
    // attached.
    const std::optional<qint64> sessionId = DesktopNotify::sessionIdFromValue(
        notification.userInfo.value(QString::fromLatin1(DesktopNotify::kChatLinkIdKey)));
    if (BannerPresenter* banner = m_notify.bannerPresenter())
        banner->present(notification.title, notification.body, sessionId);
    // The sound does not depend on a banner being there, so it plays even when bannerPresenter()
    // returns null.
    if (LocalPrefs::messageSoundEnabled()) m_notify.playMessageSound();
}

void NotifyCenterDelegate::didReceive(const QVariantMap& userInfo) {
    const QString key = QString::fromLatin1(DesktopNotify::kChatLinkIdKey);
    if (userInfo.contains(key)) {
        if (const std::optional<qint64> id = DesktopNotify::sessionIdFromValue(userInfo.value(key)))
            AppNoticeCenter::shared().post(
                QString::fromLatin1(DesktopNotify::kOpenSessionFromNotify),
                {{key, QVariant::fromValue<qint64>(*id)}});
    }
    // Activation happens on every click, including clicks that carried no usable session id.
    m_notify.activateApplication();
}

} // namespace kivo
