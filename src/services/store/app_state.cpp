// The root: the stores, the IM connection's frames routed to them a burst at
// a time, and the steps of signing in and out that span several stores.

#include "services/store/app_state.h"

#include "models/chat/chat_message.h"
#include "network/api/api_login.h"
#include "network/im/im_notices.h"
#include "network/im_socket_client.h"
#include "services/calls/call_controller.h"
#include "services/store/account_store.h"
#include "services/store/contacts_store.h"
#include "services/store/conversation_store.h"
#include "services/store/emotion_store.h"
#include "services/store/feed_store.h"
#include "services/store/im_log_text.h"
#include "services/store/navigation.h"
#include "services/store/official_accounts_store.h"
#include "services/store/payment_store.h"
#include "services/store/session_store.h"
#include "settings/user_defaults.h"
#include "util/api_error.h"
#include "util/log.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWindow>

namespace kivo {

namespace {

// UserDefaults key read after each sign-in; when true, the visible windows are raised and
// activated.
constexpr auto kBringFrontOnLaunch = "kivo.bringFrontOnLaunch";
// A flood of frames is applied a slice at a time, each in an event-loop turn
// of its own, so that the window keeps painting and answering in between:
// messages go in groups of this many, and a turn ends once it has taken
// longer than the budget.
constexpr qsizetype kMessagesPerGroup = 32;
// E.g. 100 message frames in a row within the budget are applied as groups of 32, 32 and 32, then
// the last 4 at the end of the turn.
constexpr qint64 kFlushBudgetMs = 8;

void bringApplicationToFront() {
    // Without a QGuiApplication nothing happens; hidden top-level windows are skipped.
    if (!qGuiApp) return;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible()) continue;
        window->raise();
        window->requestActivate();
    }
}

// Only friend and group chat notifications are batched into message groups; every other frame is
// handled on its own.
bool isIncomingMessage(int rawCmd) {
    return rawCmd == rawValue(IMCommand::friendChatNtf) ||
           rawCmd == rawValue(IMCommand::groupChatNtf);
}

bool isCallSignal(int rawCmd) {
    // Raw commands 800 through 899, both ends included, count as call signalling.
    return rawCmd >= 800 && rawCmd <= 899;
}

} // namespace

// The connection's delegate: frames of one turn of the event loop are
// applied together, in order.
struct AppState::Private : IMSocketClientDelegate {
    Private(AppState* owner, AppStateOptions storeOptions);

    void imSocketDidConnect(IMSocketClient*) override;
    void imSocket(IMSocketClient*, std::optional<IMCommand> command, int rawCmd,
                  const std::optional<QJsonObject>& body) override;
    void imSocketPage(IMSocketClient*, std::optional<IMCommand> command, int rawCmd,
                      const QByteArray& bodyText) override;
    void imSocketDidDisconnect(IMSocketClient*, const QString& error) override;
    void imSocketDidDropFrame(IMSocketClient*, IMCommand command,
                              const std::optional<QJsonObject>& body) override;

    void scheduleFlush();
    void flushFrames();
    void applyMessages(const QList<QJsonObject>& bodies);
    void dispatch(std::optional<IMCommand> command, int rawCmd,
                  const std::optional<QJsonObject>& body);
    void setWsConnected(bool on);

    QCoro::Task<> afterSignIn();
    void dropSession(std::optional<qint64> owner);

    AppState* q;
    AppStateOptions options;
    IMSocketClient* im = nullptr;
    CallController* calls = nullptr;
    Navigation* navigation = nullptr;
    AccountStore* account = nullptr;
    SessionStore* sessions = nullptr;
    ContactsStore* contacts = nullptr;
    ConversationStore* conversation = nullptr;
    FeedStore* feeds = nullptr;
    PaymentStore* payments = nullptr;
    OfficialAccountsStore* officialAccounts = nullptr;
    EmotionStore* emotions = nullptr;
    bool wsConnected = false;

    // A queued frame holds either a parsed body or, for a history page, its raw text; a non-null
    // pageText is what marks a page.
    struct PendingFrame {
        std::optional<IMCommand> command;
        int rawCmd = 0;
        std::optional<QJsonObject> body;
        QByteArray pageText; // a page of history left as text
    };
    QList<PendingFrame> pendingFrames;
    // Keeps at most one flush queued at a time.
    bool flushScheduled = false;
};

// Each store is given only objects already made; contacts gets the conversation store afterwards
// because the conversation store is built with contacts. Every object created here has q as
// parent.
AppState::Private::Private(AppState* owner, AppStateOptions storeOptions)
    : q(owner)
    , options(std::move(storeOptions)) {
    im = new IMSocketClient(options.imTimings, q);
    // The call controller sends through the IM client; the desktop installs
    // its media engine once the application can make one.
    calls = new CallController(im, nullptr, {}, q);
    navigation = new Navigation(q);
    account = new AccountStore(options, q);
    sessions = new SessionStore(options, account, q);
    contacts = new ContactsStore(options, account, sessions, q);
    conversation = new ConversationStore(
        options, ConversationStore::Peers{account, sessions, contacts, navigation, im, calls}, q);
    feeds = new FeedStore(options, account, navigation, q);
    contacts->setConversation(conversation);
    // A reload of the chat list passes its group ids on to the contacts store.
    QObject::connect(sessions, &SessionStore::reloaded, contacts,
                     [contacts = contacts](const QSet<qint64>& groupIds) {
                         contacts->chatListReloaded(groupIds);
                     });
    payments = new PaymentStore(account, sessions, conversation, q);
    officialAccounts = new OfficialAccountsStore(q);
    emotions = new EmotionStore(q);
    // Errors of the official-accounts store show in the account store's alert.
    QObject::connect(
        officialAccounts, &OfficialAccountsStore::errorRaised, account,
        [account = account](const QString& message) { account->setErrorMessage(message); });

    // The lambdas fill SessionSteps by position: afterSignIn, disconnect (closes the IM client),
    // dropSession, and signedOut (clears wsConnected).
    account->setSessionSteps(AccountStore::SessionSteps{
        [this] { return afterSignIn(); },
        [this] { im->close(false); },
        [this](std::optional<qint64> owner) { dropSession(owner); },
        [this] { setWsConnected(false); },
    });
    // The delegate is set last, once every store a frame can reach exists.
    im->setDelegate(this, q);
}

AppState::AppState(QObject* parent)
    : AppState(AppStateOptions{}, parent) {
}

AppState::AppState(AppStateOptions options, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this, std::move(options))) {
    // Bootstrap is queued, so it runs in a later event-loop turn after the constructor has
    // returned, and its task is not awaited.
    if (d->options.startBootstrap) {
        QMetaObject::invokeMethod(
            d->account,
            [account = d->account] { [[maybe_unused]] auto task = account->bootstrap(); },
            Qt::QueuedConnection);
    }
}

AppState::~AppState() {
    // The connection must not call back into a half-destroyed store, and the
    // stores go before those they work with.
    d->im->setDelegate(nullptr, nullptr);
    // im and calls are not deleted here; as children of this object they are left to QObject's
    // cleanup of its children.
    delete d->emotions;
    delete d->payments;
    delete d->officialAccounts;
    delete d->feeds;
    delete d->conversation;
    delete d->contacts;
    delete d->sessions;
    delete d->account;
    delete d->navigation;
}

AccountStore* AppState::account() const {
    return d->account;
}

Navigation* AppState::navigation() const {
    return d->navigation;
}

SessionStore* AppState::sessions() const {
    return d->sessions;
}

ConversationStore* AppState::conversation() const {
    return d->conversation;
}

ContactsStore* AppState::contacts() const {
    return d->contacts;
}

FeedStore* AppState::feeds() const {
    return d->feeds;
}

PaymentStore* AppState::payments() const {
    return d->payments;
}

OfficialAccountsStore* AppState::officialAccounts() const {
    return d->officialAccounts;
}

EmotionStore* AppState::emotions() const {
    return d->emotions;
}

CallController* AppState::calls() const {
    return d->calls;
}

IMSocketClient* AppState::im() const {
    return d->im;
}

bool AppState::wsConnected() const {
    return d->wsConnected;
}

void AppState::Private::setWsConnected(bool on) {
    // Emits wsConnectedChanged only on an actual change.
    if (wsConnected == on) return;
    wsConnected = on;
    Q_EMIT q->wsConnectedChanged();
}

// --- Signing in and out --------------------------------------------------------------

QCoro::Task<> AppState::Private::afterSignIn() {
    QPointer<AppState> self(q);
    // Order: raise the windows if asked, restore the cached chat list, look up the IM server, open
    // the connection, then load sessions, contacts, settings and lock status one after another.
    if (UserDefaults::boolValue(QString::fromLatin1(kBringFrontOnLaunch), false))
        bringApplicationToFront();
    sessions->restoreCacheIfNeeded();

    std::optional<IMServerInfo> server;
    bool requestFailed = false;
    try {
        auto request = APIService::imServer();
        server = co_await std::move(request);
    } catch (const std::exception& error) {
        requestFailed = true;
        if (self) account->setErrorMessage(errorText(error));
    }
    if (!self) co_return;
    // A failed server request is shown in the alert but the lists are still loaded over HTTP; a
    // reply without ip or port ends these steps with its own alert, so no list is loaded.
    if (!requestFailed) {
        if (!server || !server->ip || !server->port) {
            account->setErrorMessage(QStringLiteral("无法获取 IM 服务器"));
            co_return;
        }
        logLine(QStringLiteral("[IM] server %1:%2 ssl=%3")
                    .arg(*server->ip)
                    .arg(*server->port)
                    .arg(server->ssl.value_or(-1)));
        // Opening is not being connected: wsConnected turns true only when the handshake reply
        // arrives.
        im->open(*server->ip, int(*server->port), server->useTLS());
    }

    // Each step is awaited in turn, and everything stops if AppState was destroyed meanwhile.
    co_await sessions->refreshSessions(true);
    if (!self) co_return;
    co_await contacts->refreshContacts(true);
    if (!self) co_return;
    co_await account->refreshUserSettings(true);
    if (!self) co_return;
    co_await account->syncAppLockStatus();
    // After the lock status, the update check is queued to a later turn and not awaited, so these
    // steps, and a bootstrap awaiting them, end without it.
    if (!self) co_return;
    // Desktop-notification permission is asked for here once the desktop
    // notification service exists.
    QMetaObject::invokeMethod(
        account, [store = account] { [[maybe_unused]] auto task = store->checkForAppUpdate(true); },
        Qt::QueuedConnection);
}

void AppState::Private::dropSession(std::optional<qint64> owner) {
    sessions->signOut(owner);
    // Frames still queued belong to the user who is leaving, so they are thrown away while the
    // stores are reset.
    pendingFrames.clear();
    conversation->signOut();
    contacts->signOut();
    feeds->signOut();
    officialAccounts->resetHub();
}

// --- The IM connection's events ------------------------------------------------------

void AppState::Private::imSocketDidConnect(IMSocketClient*) {
    logLine(QStringLiteral("[IM] connected (awaiting handshake)"));
}

void AppState::Private::imSocketDidDisconnect(IMSocketClient*, const QString& error) {
    setWsConnected(false);
    logLine(QStringLiteral("[IM] disconnected ") + error);
}

void AppState::Private::imSocketDidDropFrame(IMSocketClient*, IMCommand command,
                                             const std::optional<QJsonObject>& body) {
    // Frames the client could not deliver go to the conversation store.
    conversation->frameDropped(command, body);
}

void AppState::Private::imSocket(IMSocketClient*, std::optional<IMCommand> command, int rawCmd,
                                 const std::optional<QJsonObject>& body) {
    // Frames are only queued here; all that arrive before the queued flush runs are applied
    // together by it.
    pendingFrames.append(PendingFrame{command, rawCmd, body, {}});
    scheduleFlush();
}

void AppState::Private::imSocketPage(IMSocketClient*, std::optional<IMCommand> command, int rawCmd,
                                     const QByteArray& bodyText) {
    pendingFrames.append(PendingFrame{command, rawCmd, std::nullopt, bodyText});
    scheduleFlush();
}

void AppState::Private::scheduleFlush() {
    if (flushScheduled) return;
    flushScheduled = true;
    QMetaObject::invokeMethod(
        q, [this] { flushFrames(); }, Qt::QueuedConnection);
}

void AppState::Private::flushFrames() {
    // Cleared first, so the scheduleFlush at the end, and any frame queued while this batch runs,
    // can queue the next flush.
    flushScheduled = false;
    // The whole queue is taken; frames arriving meanwhile start a fresh pendingFrames.
    QList<PendingFrame> frames = std::exchange(pendingFrames, {});
    QElapsedTimer turn;
    turn.start();
    QList<QJsonObject> messages;
    qsizetype next = 0;
    // The budget is checked before each frame, so a frame is never cut off halfway.
    while (next < frames.size() && !turn.hasExpired(kFlushBudgetMs)) {
        const PendingFrame& frame = frames.at(next);
        // A run of chat messages is collected; when a group fills it is applied at once.
        if (isIncomingMessage(frame.rawCmd)) {
            if (frame.body) messages.append(*frame.body);
            ++next;
            if (messages.size() >= kMessagesPerGroup) applyMessages(std::exchange(messages, {}));
            continue;
        }
        // Any other frame first applies the messages collected before it, without advancing, so
        // frames keep their arrival order. E.g. message, message, history reply: the two messages
        // are applied, then the reply.
        if (!messages.isEmpty()) {
            applyMessages(std::exchange(messages, {}));
            continue;
        }
        ++next;
        // A history page kept as text goes to the conversation store as text; every other frame is
        // dispatched by its command.
        if (!frame.pageText.isNull())
            conversation->applyHistoryPageText(frame.pageText);
        else
            dispatch(frame.command, frame.rawCmd, frame.body);
    }
    // Messages still collected when the budget ran out are applied in this turn.
    if (!messages.isEmpty()) applyMessages(messages);
    if (next == frames.size()) return;
    // What is left goes first in the next turn, before anything that arrived
    // meanwhile.
    frames.remove(0, next);
    // E.g. 50 frames with 20 handled: the other 30 go ahead of new arrivals and another flush is
    // queued.
    pendingFrames = frames + pendingFrames;
    scheduleFlush();
}

void AppState::Private::applyMessages(const QList<QJsonObject>& bodies) {
    // Each message is read once, for the signed-in user, and handed to the
    // open conversation and then to the chat list.
    const std::optional<QString> nick = account->currentNick();
    // Messages that do not parse are dropped; if none parse, neither store is touched. The chat
    // list is given the id of the selected session along with the rows.
    QList<MessageRow> rows;
    rows.reserve(bodies.size());
    for (const QJsonObject& body : bodies)
        if (auto parsed = ChatMessage::from(body))
            rows.append(MessageRow::make(std::move(*parsed), nick));
    if (rows.isEmpty()) return;
    conversation->applyIncoming(rows);
    sessions->applyIncoming(rows, conversation->selectedSessionID());
}

void AppState::Private::dispatch(std::optional<IMCommand> command, int rawCmd,
                                 const std::optional<QJsonObject>& body) {
    // A frame with no known command is only logged, with its raw number and body.
    if (!command) {
        logLine(QStringLiteral("[IM] unhandled cmd=%1 body=%2")
                    .arg(rawCmd)
                    .arg(IMLogText::describe(body)));
        return;
    }
    // Call signalling belongs to the call controller, which logs each notice
    // itself (SDP and candidates masked).
    if (isCallSignal(rawCmd)) {
        calls->handleNotice(*command, body);
        return;
    }
    switch (*command) {
    case IMCommand::handshakeResp: {
        // The handshake reply marks the connection usable; the lock status is then synced in a
        // later turn, through a QPointer, and skipped if the store is gone by then.
        setWsConnected(true);
        conversation->handshakeCompleted();
        QPointer<AccountStore> store(account);
        QMetaObject::invokeMethod(
            account,
            [store] {
                if (store) [[maybe_unused]]
                    auto task = store->syncAppLockStatus();
            },
            Qt::QueuedConnection);
        return;
    }
    case IMCommand::friendMsgResp:
    case IMCommand::groupMsgResp:
        // History replies with a parsed body go to the conversation store.
        conversation->applyHistoryPage(body);
        return;
    case IMCommand::userOperNtf:
    case IMCommand::groupOperNtf:
        // A notice without body is passed as a default OperNotice, and the flag tells a group
        // notice from a user one; either way a chat list refresh is scheduled.
        conversation->applyOperNotice(body ? OperNotice::from(*body) : OperNotice{},
                                      *command == IMCommand::groupOperNtf);
        sessions->scheduleRefresh();
        return;
    case IMCommand::userSysNtf:
        // App-lock notices are consumed by the account store; any other user notice, or one
        // without body, schedules a chat list refresh.
        if (!body || !account->applyAppLockNotice(UserSysNotice::from(*body)))
            sessions->scheduleRefresh();
        return;
    // Commands not listed are ignored.
    default:
        return;
    }
}

} // namespace kivo
