/*
 * Sends desktop notifications through the freedesktop Notifications interface on a D-Bus
 * connection and tracks, per chat, which notification is on screen. add serialises sends for each
 * chat, and notify makes one Notify call and returns the service's id. remember keeps a bounded
 * map from those ids to user info. The service's ActionInvoked and NotificationClosed signals read
 * and trim that map and the per-chat ids: a default-action click emits clicked, and a close frees
 * the chat's slot. The service being owned on the bus, or startable by it, stands in for
 * permission.
 */
#include "platform/linux/freedesktop_notification_backend.h"

#include "platform/linux/message_sound.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QPointer>

#include <QCoroDBusPendingCall>

namespace kivo {

namespace {

const QString kDBusService = QStringLiteral("org.freedesktop.DBus");
const QString kDBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kDBusInterface = QStringLiteral("org.freedesktop.DBus");
const QString kDefaultAction = QStringLiteral("default");

// Builds a call to the bus daemon itself, which the name queries below use.
QDBusMessage busCall(const QString& method) {
    return QDBusMessage::createMethodCall(kDBusService, kDBusPath, kDBusInterface, method);
}

} // namespace

FreedesktopNotificationBackend::FreedesktopNotificationBackend(QDBusConnection bus, QObject* parent)
    : NotificationBackend(parent)
    , m_bus(std::move(bus))
    , m_sound(new MessageSound(this)) {
    // Without a connected bus no signals are subscribed. add then throws and authorizationStatus
    // reports denied.
    if (!m_bus.isConnected()) return;
    // Tied to the service's name, so no other program on the bus can fake a
    // click.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

FreedesktopNotificationBackend::~FreedesktopNotificationBackend() = default;

QCoro::Task<NotificationAuthorization> FreedesktopNotificationBackend::authorizationStatus() {
    if (!m_bus.isConnected()) co_return NotificationAuthorization::denied;
    // self turns null if the backend is destroyed while a call is awaited. It is checked after
    // resuming, before members are read again.
    QPointer<FreedesktopNotificationBackend> self(this);
    // Only a missing or finished query is replaced. So a status read that comes after the previous
    // answer asks the bus again instead of reusing a stale reply.
    if (!m_ownerQuery || m_ownerQuery->isFinished()) {
        QDBusMessage hasOwner = busCall(QStringLiteral("NameHasOwner"));
        hasOwner << kService;
        m_ownerQuery = m_bus.asyncCall(hasOwner);
    }
    // The local copy is what gets awaited, so a later caller may reassign m_ownerQuery without
    // disturbing this one.
    QDBusPendingCall ownerCall = *m_ownerQuery;
    const QDBusMessage ownerReply = co_await ownerCall;
    if (!self) co_return NotificationAuthorization::denied;
    // An error reply, an empty reply or false all go on to the activatable check rather than
    // denying at once.
    if (ownerReply.type() == QDBusMessage::ReplyMessage && !ownerReply.arguments().isEmpty() &&
        ownerReply.arguments().constFirst().toBool())
        co_return NotificationAuthorization::authorized;
    // A service that the bus starts on demand counts as present too.
    QDBusPendingCall activatableCall =
        m_bus.asyncCall(busCall(QStringLiteral("ListActivatableNames")));
    const QDBusMessage activatable = co_await activatableCall;
    if (activatable.type() == QDBusMessage::ReplyMessage && !activatable.arguments().isEmpty() &&
        activatable.arguments().constFirst().toStringList().contains(kService))
        co_return NotificationAuthorization::authorized;
    co_return NotificationAuthorization::denied;
}

QCoro::Task<bool> FreedesktopNotificationBackend::requestAuthorization() {
    QCoro::Task<NotificationAuthorization> status = authorizationStatus();
    co_return (co_await std::move(status)) == NotificationAuthorization::authorized;
}

QCoro::Task<QStringList> FreedesktopNotificationBackend::capabilities() {
    if (m_capabilities) co_return *m_capabilities;
    QPointer<FreedesktopNotificationBackend> self(this);
    QDBusPendingCall call = m_bus.asyncCall(QDBusMessage::createMethodCall(
        kService, kPath, kInterface, QStringLiteral("GetCapabilities")));
    const QDBusMessage reply = co_await call;
    // A failed or empty reply yields an empty list that is not cached, so the next notification
    // asks again. Until it succeeds, bodies go unescaped.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return QStringList();
    const QStringList found = reply.arguments().constFirst().toStringList();
    // The list is cached only while the backend still exists, since the await may have outlived
    // it.
    if (self) m_capabilities = found;
    co_return found;
}

// Walks the text one QChar at a time and replaces only the three listed characters. For example,
// "a<b & c" becomes "a&lt;b &amp; c". Quotes pass through unchanged.
QString FreedesktopNotificationBackend::escapeMarkup(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

std::optional<qint64>
FreedesktopNotificationBackend::chatOf(const DesktopNotification& notification) {
    // The chat comes from the chatlinkid entry of the user info. A missing entry, or one
    // toLongLong cannot read such as "abc", means no chat. Both 42 and "42" give 42.
    const QVariant value = notification.userInfo.value(QStringLiteral("chatlinkid"));
    bool ok = false;
    const qint64 chat = value.toLongLong(&ok);
    if (!value.isValid() || !ok) return std::nullopt;
    return chat;
}

QCoro::Task<> FreedesktopNotificationBackend::add(DesktopNotification notification) {
    // Without a bus, add throws NotificationError at once rather than queueing anything.
    if (!m_bus.isConnected()) throw NotificationError(QStringLiteral("没有可用的会话总线"));
    const std::optional<qint64> chat = chatOf(notification);
    if (chat) {
        // operator[] creates the slot on a chat's first notification, with id 0 and nothing
        // waiting.
        ChatNotification& slot = m_byChat[*chat];
        // Each later notification for a chat whose send is pending overwrites waiting. With A in
        // flight, B and then C arriving leave only C to send, and B is never shown.
        if (slot.inFlight) {
            // The notification being sent for this chat is replaced by this
            // one as soon as the service has named it.
            slot.waiting = std::move(notification);
            co_return;
        }
        // Setting inFlight before the first await keeps a second add for the same chat out of the
        // send loop while this one waits.
        slot.inFlight = true;
    }
    QPointer<FreedesktopNotificationBackend> self(this);
    for (;;) {
        // Each pass replaces the chat's on-screen id. That id is 0 for a first notification or
        // after a close, so the service then shows a new one.
        const uint replaces = chat ? m_byChat.value(*chat).id : 0;
        uint id = 0;
        try {
            QCoro::Task<uint> notifying = notify(notification, replaces);
            id = co_await std::move(notifying);
        } catch (const NotificationError&) {
            // On failure the chat's slot is dropped together with any waiting notification. The
            // next add then starts clean instead of finding inFlight still set.
            if (self && chat) m_byChat.remove(*chat);
            throw;
        }
        // A destroyed backend ends the loop without touching its members.
        if (!self) co_return;
        // The id is stored before the chat check, so clicks on notifications without a chat also
        // reach clicked.
        remember(id, notification.userInfo);
        if (!chat) co_return;
        // The slot is looked up anew, since onNotificationClosed may have reset its id during the
        // await. A slot that is in flight is never erased there.
        ChatNotification& slot = m_byChat[*chat];
        slot.id = id;
        if (!slot.waiting) {
            slot.inFlight = false;
            co_return;
        }
        // The newest waiting notification goes out next and replaces the id just received.
        notification = std::move(*slot.waiting);
        slot.waiting.reset();
    }
}

QCoro::Task<uint> FreedesktopNotificationBackend::notify(DesktopNotification notification,
                                                         uint replaces) {
    QPointer<FreedesktopNotificationBackend> self(this);
    QCoro::Task<QStringList> capabilityTask = capabilities();
    // Once a capability list has been cached, this await completes without a bus call.
    const QStringList caps = co_await std::move(capabilityTask);
    // The 0 returned here is never used, because add checks self itself and stops.
    if (!self) co_return 0u;

    // A message text is shown as plain text: a service that reads markup
    // gets it escaped.
    const QString body = caps.contains(QStringLiteral("body-markup"))
                             ? escapeMarkup(notification.body)
                             : notification.body;
    QVariantMap hints;
    // These are freedesktop hints: urgency 1 is the normal level, and the category im.received
    // marks an incoming instant message.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    hints.insert(QStringLiteral("category"), QStringLiteral("im.received"));
    if (notification.sound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);

    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Notify takes its arguments in this order: application name, id to replace (0 for a new one),
    // icon, summary, body, then actions as key and label pairs, then hints, then an expiry. An
    // expiry of -1 leaves the timeout to the service.
    message << QStringLiteral("Kivo") << replaces << QString() << notification.title << body
            << QStringList{kDefaultAction, QStringLiteral("打开")} << hints << int(-1);
    QDBusPendingCall call = m_bus.asyncCall(message);
    const QDBusMessage reply = co_await call;
    // An error reply throws with its message, or with its error name when the message is empty.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        throw NotificationError(reply.errorMessage().isEmpty() ? reply.errorName()
                                                               : reply.errorMessage());
    // The first argument is the service's id, which later sends replace and which clicks and
    // closes are matched by.
    co_return reply.arguments().constFirst().toUInt();
}

// m_order keeps ids oldest first and moves a reused id to the end. When a 257th id arrives, the
// oldest one's user info is dropped, and clicking that notification then does nothing.
void FreedesktopNotificationBackend::remember(uint id, const QVariantMap& userInfo) {
    m_userInfo.insert(id, userInfo);
    m_order.removeAll(id);
    m_order.append(id);
    while (m_order.size() > kRememberedLimit)
        m_userInfo.remove(m_order.takeFirst());
}

void FreedesktopNotificationBackend::playMessageSound() {
    m_sound->play();
}

void FreedesktopNotificationBackend::onActionInvoked(uint id, const QString& actionKey) {
    // Only the default action, a click on the notification itself, counts. Unknown or forgotten
    // ids are ignored.
    if (actionKey != kDefaultAction) return;
    const auto found = m_userInfo.constFind(id);
    if (found == m_userInfo.cend()) return;
    emit clicked(*found);
}

void FreedesktopNotificationBackend::onNotificationClosed(uint id, uint reason) {
    // A closed notification is not replaced: the chat's next one is new.
    for (auto it = m_byChat.begin(); it != m_byChat.end(); ++it) {
        if (it->id != id) continue;
        it->id = 0;
        if (!it->inFlight) m_byChat.erase(it);
        break;
    }
    // Reason 2 is the user's dismissal, which some services send right
    // before the click: the click must still find its chat, so only the
    // other reasons forget at once.
    constexpr uint kDismissedByUser = 2;
    if (reason == kDismissedByUser) return;
    m_userInfo.remove(id);
    m_order.removeAll(id);
}

} // namespace kivo
