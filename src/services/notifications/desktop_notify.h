#pragma once

#include <QString>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <optional>

namespace kivo {

class BannerPresenter;
class NotificationBackend;
struct DesktopNotification;

// New-message announcements: a desktop notification, a sound, or nothing,
// after the preferences "kivo.desktopNotify" and "kivo.msgSound" and the
// desktop's permission. While the application is in front the banner of our
// own (BannerPresenter) takes the desktop notification's place. Clicking
// either posts "kivo.openSessionFromNotify" with {"chatlinkid": qint64} on
// AppNoticeCenter. Every operation returns at once and reports only through
// log lines and the fallback sound. GUI thread only.
namespace DesktopNotify {

inline constexpr const char* kOpenSessionFromNotify = "kivo.openSessionFromNotify";
inline constexpr const char* kChatLinkIdKey = "chatlinkid";

// Hooks the desktop's click reports to the delegate, then
// requestAuthorizationIfNeeded.
void bootstrap();
// Asks for permission while it is undecided; logs a denial.
void requestAuthorizationIfNeeded();
// Announces one message.
void postMessage(const QString& title, const QString& body,
                 std::optional<qint64> sessionId = std::nullopt);
// The settings' test notification; shown whatever the preference says.
void postTest();

// What the banner does when clicked: posts the notice for an identifier
// "sid:<id>" with an id above 0, then activates the application.
void openFromBanner(const QString& bannerIdentifier);
// Brings the application's main window to the front.
void activateApplication();

// --- Pieces, for the delegate, the banner and tests ------------------------

// "kivo-msg-" + id (or "test") + "-" + the UUID in upper case.
QString notificationIdentifier(std::optional<qint64> sessionId, const QUuid& uuid);
// The content of a notification: "Kivo" and "你收到一条新消息" stand in
// for an empty title and body.
DesktopNotification makeNotification(const QString& title, const QString& body,
                                     std::optional<qint64> sessionId, bool sound);
// A session id from a user-info value printed as text: a signed decimal
// 64-bit integer with at most one leading sign; anything else gives none.
std::optional<qint64> parseSessionId(const QString& text);
std::optional<qint64> sessionIdFromValue(const QVariant& value);
// "sid:" + the id, or "sid:" alone.
QString bannerIdentifier(std::optional<qint64> sessionId);

// --- Desktop reach ------------------------------------------------------------

// The notification service: the freedesktop one unless a test set another
// (not owned; nullptr restores the default). Setting one hooks its clicks.
NotificationBackend& backend();
void setBackend(NotificationBackend* backend);
// The banner; none until the shell registers it (not owned).
void setBannerPresenter(BannerPresenter* presenter);
BannerPresenter* bannerPresenter();
// Whether the application is in front; the GUI application's state unless
// replaced (tests).
void setApplicationActiveProbe(std::function<bool()> probe);
bool applicationIsActive();
// Replaces how the application is activated (the shell's main window).
void setActivator(std::function<void()> activator);

} // namespace DesktopNotify

} // namespace kivo
