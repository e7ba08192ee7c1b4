/*
 * Decides how each new message is announced and carries that out in coroutines that keep running
 * after the call returns. postMessage checks the preferences. postMessageTask reads the backend's
 * authorization and asks for it when undecided. Then either deliver shows the notification,
 * through the delegate when the application is in front and through the backend otherwise, or the
 * fallback sound plays. Backend clicks go to the delegate. openFromBanner parses banner
 * identifiers, posts the open-session notice on AppNoticeCenter and activates the application. The
 * static pieces build identifiers and notification content and read session ids back from text and
 * variants.
 */
#include "services/notifications/desktop_notify.h"

#include "platform/notification_backend.h"
#include "services/notices/app_notice_center.h"
#include "services/notifications/notify_center_delegate.h"
#include "settings/local_prefs.h"
#include "util/log.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <limits>

namespace kivo {

namespace {

// Reads the sound preference at each call, so a later change is honoured.
void playFallbackSound(DesktopNotify& notify) {
    if (LocalPrefs::messageSoundEnabled()) notify.playMessageSound();
}

// The operations run on after the call returns: each holds the centre and
// its backend across every wait and ends when either is gone.
QCoro::Task<> deliver(QPointer<DesktopNotify> self, NotifyCenterDelegate* delegate, QString title,
                      QString body, std::optional<qint64> sessionId) {
    // The sound flag is fixed here, when the notification is built.
    const DesktopNotification notification =
        DesktopNotify::makeNotification(title, body, sessionId, LocalPrefs::messageSoundEnabled());
    // While the application is in front, the delegate gets the notification and the desktop's
    // service is not asked at all.
    if (self->applicationIsActive()) {
        delegate->willPresent(notification);
        logLine(QStringLiteral("[notify] delivered: ") + title);
        co_return;
    }
    // self is checked after the wait before the fallback sound plays, because the centre may be
    // gone by the time the add completes.
    QPointer<NotificationBackend> target(&self->backend());
    try {
        QCoro::Task<> adding = target->add(notification);
        co_await std::move(adding);
        logLine(QStringLiteral("[notify] delivered: ") + title);
    } catch (const NotificationError& error) {
        logLine(QStringLiteral("[notify] add failed: ") + error.description());
        if (self) playFallbackSound(*self);
    }
}

// A message that could not be shown: its text is the user's decrypted
// message, so only its length goes into the log.
void logSkipped(const QString& title, const QString& body) {
    // The length is body.size(), counted in UTF-16 code units.
    logLine(QStringLiteral("[notify] skipped (denied): ") + title + QStringLiteral(" — ") +
            QStringLiteral("(%1 chars)").arg(body.size()));
}

// self is dereferenced before the first wait, so the caller must pass a live centre; both pointers
// are checked again once the status arrives.
QCoro::Task<> postMessageTask(QPointer<DesktopNotify> self, NotifyCenterDelegate* delegate,
                              QString title, QString body, std::optional<qint64> sessionId) {
    QPointer<NotificationBackend> target(&self->backend());
    QCoro::Task<NotificationAuthorization> reading = target->authorizationStatus();
    const NotificationAuthorization status = co_await std::move(reading);
    if (!target || !self) co_return;
    switch (status) {
    case NotificationAuthorization::authorized:
    // Provisional and ephemeral grants count as permission, just like full authorization.
    case NotificationAuthorization::provisional:
    case NotificationAuthorization::ephemeral: {
        QCoro::Task<> delivering = deliver(self, delegate, title, body, sessionId);
        co_await std::move(delivering);
        co_return;
    }
    case NotificationAuthorization::notDetermined: {
        // An error from the request counts as a refusal; a refusal plays the fallback sound and,
        // unlike denied, logs nothing.
        bool granted = false;
        try {
            QCoro::Task<bool> asking = target->requestAuthorization();
            granted = co_await std::move(asking);
        } catch (const NotificationError&) {
            granted = false;
        }
        if (!self) co_return;
        if (granted) {
            QCoro::Task<> delivering = deliver(self, delegate, title, body, sessionId);
            co_await std::move(delivering);
        } else {
            playFallbackSound(*self);
        }
        co_return;
    }
    case NotificationAuthorization::denied:
        playFallbackSound(*self);
        logSkipped(title, body);
        co_return;
    }
    // Reached only for a status outside the listed cases, which is handled like a refusal.
    playFallbackSound(*self);
}

// Only logs or asks; it acts on denied and notDetermined, and any granted status ends it silently.
QCoro::Task<> requestAuthorizationTask(QPointer<NotificationBackend> target) {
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

// The backend is held by reference, so it must outlive this object. The delegate is this object's
// child and receives the backend's clicks directly.
DesktopNotify::DesktopNotify(NotificationBackend& backend, QObject* parent)
    : QObject(parent)
    , m_backend(backend)
    , m_delegate(new NotifyCenterDelegate(*this, this)) {
    connect(&m_backend, &NotificationBackend::clicked, m_delegate,
            &NotifyCenterDelegate::didReceive);
}

DesktopNotify::~DesktopNotify() = default;

// --- Operations --------------------------------------------------------------

void DesktopNotify::bootstrap() {
    requestAuthorizationIfNeeded();
}

void DesktopNotify::requestAuthorizationIfNeeded() {
    // The task is started and nothing waits for it; it keeps only a QPointer to the backend.
    requestAuthorizationTask(&m_backend);
}

void DesktopNotify::postMessage(const QString& title, const QString& body,
                                std::optional<qint64> sessionId) {
    // When desktop notifications are off, the sound alone can still announce the message.
    if (LocalPrefs::desktopNotifyEnabled())
        postMessageTask(this, m_delegate, title, body, sessionId);
    else if (LocalPrefs::messageSoundEnabled())
        playMessageSound();
}

void DesktopNotify::postTest() {
    requestAuthorizationIfNeeded();
    // Calls deliver directly, skipping postMessageTask's authorization check and the notification
    // preference. The authorization request runs alongside it without being awaited.
    deliver(this, m_delegate, QStringLiteral("Kivo"),
            QStringLiteral("通知测试：若能看到本条，桌面通知已正常工作"), std::nullopt);
}

void DesktopNotify::playMessageSound() {
    m_backend.playMessageSound();
}

void DesktopNotify::openFromBanner(const QString& identifier) {
    const QString prefix = QStringLiteral("sid:");
    // Example: "sid:42" posts the notice with 42. "sid:" (bannerIdentifier without an id),
    // "sid:0", "sid:-3" or "sid:x" post nothing. The application is activated in every case.
    if (identifier.startsWith(prefix)) {
        const std::optional<qint64> id = parseSessionId(identifier.mid(prefix.size()));
        if (id && *id > 0)
            AppNoticeCenter::shared().post(
                QString::fromLatin1(kOpenSessionFromNotify),
                {{QString::fromLatin1(kChatLinkIdKey), QVariant::fromValue<qint64>(*id)}});
    }
    activateApplication();
}

void DesktopNotify::activateApplication() {
    // A shell-supplied activator fully replaces the search below.
    if (m_activator) {
        m_activator();
        return;
    }
    // The first visible top-level window of type Qt::Window is raised and activated; dialogs and
    // popups are skipped, and with no such window nothing happens.
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->type() == Qt::Window) {
            window->raise();
            window->requestActivate();
            return;
        }
    }
}

bool DesktopNotify::applicationIsActive() const {
    if (m_activeProbe) return m_activeProbe();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// --- Pieces ------------------------------------------------------------------

QString DesktopNotify::notificationIdentifier(std::optional<qint64> sessionId, const QUuid& uuid) {
    // Example: session 7 with a UUID whose text is "ab…" gives "kivo-msg-7-AB…"; with no session
    // it gives "kivo-msg-test-…".
    const QString id = sessionId ? QString::number(*sessionId) : QStringLiteral("test");
    return QStringLiteral("kivo-msg-") + id + u'-' + uuid.toString(QUuid::WithoutBraces).toUpper();
}

DesktopNotification DesktopNotify::makeNotification(const QString& title, const QString& body,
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

std::optional<qint64> DesktopNotify::parseSessionId(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    // Example: "-9223372036854775808" accumulates to kMin and is returned. "9223372036854775808"
    // also reaches kMin, but that cannot be negated, so it gives none. "", "+" and "-" give none.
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
        // Only ASCII digits pass this check, so other Unicode digits, spaces and a second sign are
        // rejected.
        if (c < u'0' || c > u'9') return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Integer division truncates toward zero, which rounds this negative quotient up. So
        // value*10 - digit stays at or above kMin exactly when value is at least this bound.
        if (value < (kMin + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative) return value;
    if (value == kMin) return std::nullopt;
    return -value;
}

std::optional<qint64> DesktopNotify::sessionIdFromValue(const QVariant& value) {
    // Signed integers are taken as they are. Unsigned ones go through text, so a value above the
    // qint64 maximum (2^63 prints as "9223372036854775808") gives none.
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
        // A QByteArray is read as UTF-8 text by toString before it is parsed.
        return parseSessionId(value.toString());
    default:
        // Fractions, Booleans and containers print as something that is no
        // decimal integer.
        return std::nullopt;
    }
}

QString DesktopNotify::bannerIdentifier(std::optional<qint64> sessionId) {
    // openFromBanner reads this back, and the bare "sid:" form parses to no id.
    return QStringLiteral("sid:") + (sessionId ? QString::number(*sessionId) : QString());
}

} // namespace kivo
