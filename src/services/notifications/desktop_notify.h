#pragma once

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <optional>

namespace kivo {

class BannerPresenter;
class NotificationBackend;
class NotifyCenterDelegate;
struct DesktopNotification;

// New-message announcements: a desktop notification, a sound, or nothing,
// after the preferences "kivo.desktopNotify" and "kivo.msgSound" and the
// desktop's permission. While the application is in front the banner of our
// own (BannerPresenter) takes the desktop notification's place. Clicking
// either posts "kivo.openSessionFromNotify" with {"chatlinkid": qint64} on
// AppNoticeCenter. Every operation returns at once and reports only through
// log lines and the fallback sound. GUI thread only.
class DesktopNotify : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kOpenSessionFromNotify = "kivo.openSessionFromNotify";
    static constexpr const char* kChatLinkIdKey = "chatlinkid";

    // backend is the desktop's notification service; it is not owned. Its
    // clicks are handled from now on.
    explicit DesktopNotify(NotificationBackend& backend, QObject* parent = nullptr);
    ~DesktopNotify() override;

    // Asks for permission while it is undecided (requestAuthorizationIfNeeded).
    void bootstrap();
    // Asks for permission while it is undecided; logs a denial.
    void requestAuthorizationIfNeeded();
    // Announces one message.
    void postMessage(const QString& title, const QString& body,
                     std::optional<qint64> sessionId = std::nullopt);
    // The settings' test notification; shown whatever the preference says.
    void postTest();
    // The short alert of a new message.
    void playMessageSound();

    // What the banner does when clicked: posts the notice for an identifier
    // "sid:<id>" with an id above 0, then activates the application.
    void openFromBanner(const QString& bannerIdentifier);
    // Brings the application's main window to the front.
    void activateApplication();

    // --- Pieces, for the delegate, the banner and tests ----------------------

    // "kivo-msg-" + id (or "test") + "-" + the UUID in upper case.
    static QString notificationIdentifier(std::optional<qint64> sessionId, const QUuid& uuid);
    // The content of a notification: "Kivo" and "你收到一条新消息" stand in
    // for an empty title and body.
    static DesktopNotification makeNotification(const QString& title, const QString& body,
                                                std::optional<qint64> sessionId, bool sound);
    // A session id from a user-info value printed as text: a signed decimal
    // 64-bit integer with at most one leading sign; anything else gives none.
    static std::optional<qint64> parseSessionId(const QString& text);
    static std::optional<qint64> sessionIdFromValue(const QVariant& value);
    // "sid:" + the id, or "sid:" alone.
    static QString bannerIdentifier(std::optional<qint64> sessionId);

    // --- The shell's part ------------------------------------------------------

    NotificationBackend& backend() const { return m_backend; }
    // The banner; none until the shell gives one (not owned).
    void setBannerPresenter(BannerPresenter* presenter) { m_banner = presenter; }
    BannerPresenter* bannerPresenter() const { return m_banner; }
    // Whether the application is in front; the GUI application's state unless
    // replaced (tests).
    void setApplicationActiveProbe(std::function<bool()> probe) {
        m_activeProbe = std::move(probe);
    }
    bool applicationIsActive() const;
    // Replaces how the application is activated (the shell's main window).
    void setActivator(std::function<void()> activator) { m_activator = std::move(activator); }

private:
    NotificationBackend& m_backend;
    BannerPresenter* m_banner = nullptr;
    std::function<bool()> m_activeProbe;
    std::function<void()> m_activator;
    NotifyCenterDelegate* m_delegate = nullptr;
};

} // namespace kivo
