#include "services/notifications/desktop_notify.h"

#include "platform/linux/freedesktop_notification_backend.h"
#include "platform/notification_backend.h"
#include "services/notices/app_notice_center.h"
#include "services/notifications/notify_center_delegate.h"
#include "settings/local_prefs.h"
#include "util/log.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <limits>

namespace kivo::DesktopNotify {

namespace {

struct State {
    QPointer<NotificationBackend> chosen;
    QPointer<NotificationBackend> hooked;
    BannerPresenter* banner = nullptr;
    std::function<bool()> activeProbe;
    std::function<void()> activator;
    NotifyCenterDelegate* delegate = nullptr;
};

State& state() {
    static State s;
    return s;
}

NotifyCenterDelegate& delegate() {
    if (!state().delegate) state().delegate = new NotifyCenterDelegate;
    return *state().delegate;
}

NotificationBackend& defaultBackend() {
    static FreedesktopNotificationBackend* desktop = new FreedesktopNotificationBackend;
    return *desktop;
}

// Connects the clicks of the backend in use to the delegate, once.
void hookBackend(NotificationBackend& current) {
    State& s = state();
    if (s.hooked == &current) return;
    if (s.hooked)
        QObject::disconnect(s.hooked, &NotificationBackend::clicked, &delegate(), nullptr);
    QObject::connect(&current, &NotificationBackend::clicked, &delegate(),
                     &NotifyCenterDelegate::didReceive);
    s.hooked = &current;
}

void playFallbackSound() {
    if (LocalPrefs::messageSoundEnabled()) backend().playMessageSound();
}

QCoro::Task<> deliver(QString title, QString body, std::optional<qint64> sessionId) {
    const DesktopNotification notification =
        makeNotification(title, body, sessionId, LocalPrefs::messageSoundEnabled());
    if (applicationIsActive()) {
        delegate().willPresent(notification);
        logLine(QStringLiteral("[notify] delivered: ") + title);
        co_return;
    }
    QPointer<NotificationBackend> target(&backend());
    try {
        QCoro::Task<> adding = target->add(notification);
        co_await std::move(adding);
        logLine(QStringLiteral("[notify] delivered: ") + title);
    } catch (const NotificationError& error) {
        logLine(QStringLiteral("[notify] add failed: ") + error.description());
        playFallbackSound();
    }
}

// A message that could not be shown: its text is the user's decrypted
// message, so only its length goes into the log.
void logSkipped(const QString& title, const QString& body) {
    logLine(QStringLiteral("[notify] skipped (denied): ") + title + QStringLiteral(" — ") +
            QStringLiteral("(%1 chars)").arg(body.size()));
}

QCoro::Task<> postMessageTask(QString title, QString body, std::optional<qint64> sessionId) {
    QPointer<NotificationBackend> target(&backend());
    QCoro::Task<NotificationAuthorization> reading = target->authorizationStatus();
    const NotificationAuthorization status = co_await std::move(reading);
    if (!target) co_return;
    switch (status) {
    case NotificationAuthorization::authorized:
    case NotificationAuthorization::provisional:
    case NotificationAuthorization::ephemeral: {
        QCoro::Task<> delivering = deliver(title, body, sessionId);
        co_await std::move(delivering);
        co_return;
    }
    case NotificationAuthorization::notDetermined: {
        bool granted = false;
        try {
            QCoro::Task<bool> asking = target->requestAuthorization();
            granted = co_await std::move(asking);
        } catch (const NotificationError&) {
            granted = false;
        }
        if (granted) {
            QCoro::Task<> delivering = deliver(title, body, sessionId);
            co_await std::move(delivering);
        } else {
            playFallbackSound();
        }
        co_return;
    }
    case NotificationAuthorization::denied:
        playFallbackSound();
        logSkipped(title, body);
        co_return;
    }
    playFallbackSound();
}

QCoro::Task<> requestAuthorizationTask() {
    QPointer<NotificationBackend> target(&backend());
    QCoro::Task<NotificationAuthorization> reading = target->authorizationStatus();
    const NotificationAuthorization status = co_await std::move(reading);
    if (!target) co_return;
    if (status == NotificationAuthorization::denied) {
        logLine(QStringLiteral("[notify] authorization denied — allow Kivo's notifications in the "
                               "desktop's own settings"));
    } else if (status == NotificationAuthorization::notDetermined) {
        try {
            QCoro::Task<bool> asking = target->requestAuthorization();
            const bool granted = co_await std::move(asking);
            logLine(QStringLiteral("[notify] auth granted=") +
                    (granted ? QStringLiteral("true") : QStringLiteral("false")));
        } catch (const NotificationError& error) {
            logLine(QStringLiteral("[notify] auth error: ") + error.description());
        }
    }
}

} // namespace

// --- Operations --------------------------------------------------------------

void bootstrap() {
    hookBackend(backend());
    requestAuthorizationIfNeeded();
}

void requestAuthorizationIfNeeded() {
    requestAuthorizationTask();
}

void postMessage(const QString& title, const QString& body, std::optional<qint64> sessionId) {
    if (LocalPrefs::desktopNotifyEnabled())
        postMessageTask(title, body, sessionId);
    else if (LocalPrefs::messageSoundEnabled())
        backend().playMessageSound();
}

void postTest() {
    requestAuthorizationIfNeeded();
    deliver(QStringLiteral("Kivo"), QStringLiteral("通知测试：若能看到本条，桌面通知已正常工作"),
            std::nullopt);
}

void openFromBanner(const QString& identifier) {
    const QString prefix = QStringLiteral("sid:");
    if (identifier.startsWith(prefix)) {
        const std::optional<qint64> id = parseSessionId(identifier.mid(prefix.size()));
        if (id && *id > 0)
            AppNoticeCenter::shared().post(
                QString::fromLatin1(kOpenSessionFromNotify),
                {{QString::fromLatin1(kChatLinkIdKey), QVariant::fromValue<qint64>(*id)}});
    }
    activateApplication();
}

void activateApplication() {
    if (state().activator) {
        state().activator();
        return;
    }
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->type() == Qt::Window) {
            window->raise();
            window->requestActivate();
            return;
        }
    }
}

// --- Pieces ------------------------------------------------------------------

QString notificationIdentifier(std::optional<qint64> sessionId, const QUuid& uuid) {
    const QString id = sessionId ? QString::number(*sessionId) : QStringLiteral("test");
    return QStringLiteral("kivo-msg-") + id + u'-' + uuid.toString(QUuid::WithoutBraces).toUpper();
}

DesktopNotification makeNotification(const QString& title, const QString& body,
                                     std::optional<qint64> sessionId, bool sound) {
    DesktopNotification notification;
    notification.identifier = notificationIdentifier(sessionId, QUuid::createUuid());
    notification.title = title.isEmpty() ? QStringLiteral("Kivo") : title;
    notification.body = body.isEmpty() ? QStringLiteral("你收到一条新消息") : body;
    notification.sound = sound;
    if (sessionId)
        notification.userInfo.insert(QString::fromLatin1(kChatLinkIdKey),
                                     QVariant::fromValue<qint64>(*sessionId));
    return notification;
}

std::optional<qint64> parseSessionId(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size()) return std::nullopt;
    // Accumulated as a negative number, which reaches one further than a
    // positive one.
    qint64 value = 0;
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9') return std::nullopt;
        const int digit = c.unicode() - u'0';
        if (value < (kMin + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative) return value;
    if (value == kMin) return std::nullopt;
    return -value;
}

std::optional<qint64> sessionIdFromValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return parseSessionId(QString::number(value.toULongLong()));
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return parseSessionId(value.toString());
    default:
        // Fractions, Booleans and containers print as something that is no
        // decimal integer.
        return std::nullopt;
    }
}

QString bannerIdentifier(std::optional<qint64> sessionId) {
    return QStringLiteral("sid:") + (sessionId ? QString::number(*sessionId) : QString());
}

// --- Desktop reach -----------------------------------------------------------

NotificationBackend& backend() {
    NotificationBackend* chosen = state().chosen;
    return chosen ? *chosen : defaultBackend();
}

void setBackend(NotificationBackend* chosen) {
    state().chosen = chosen;
    hookBackend(backend());
}

void setBannerPresenter(BannerPresenter* presenter) {
    state().banner = presenter;
}

BannerPresenter* bannerPresenter() {
    return state().banner;
}

void setApplicationActiveProbe(std::function<bool()> probe) {
    state().activeProbe = std::move(probe);
}

bool applicationIsActive() {
    if (state().activeProbe) return state().activeProbe();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void setActivator(std::function<void()> activator) {
    state().activator = std::move(activator);
}

} // namespace kivo::DesktopNotify
