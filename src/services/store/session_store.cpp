// The chat list: reloads, their order, the rows of incoming messages, and
// the list's cache on disk.

#include "services/store/session_store_p.h"

#include "network/api/api_chat.h"
#include "services/store/account_store.h"
#include "services/store/lists/message_list_model.h"
#include "services/store/session_cache.h"
#include "services/store/session_order.h"
#include "settings/local_prefs.h"
#include "storage/app_cache.h"
#include "util/api_error.h"
#include "util/log.h"

#include <QJsonArray>
#include <QMetaObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace kivo {

namespace {

constexpr qint64 kSessionsThrottleSeconds = 300;
// A message without a chat id can never be given a row: it counts as one
// more chat that no list holds.
constexpr qint64 kChatOfChatlessMessages = std::numeric_limits<qint64>::min();
// How many chats the reload bookkeeping remembers. Pushes for more distinct
// chats than this still share one running reload and one waiting.
constexpr qsizetype kMaxReloadTrackedChats = 10000;

struct LoadedList {
    SessionListModel::Contents contents;
    QSet<qint64> groupIds; // of its group chats
};

// Shared, so that taking the answer from its future copies a pointer.
std::shared_ptr<LoadedList> orderedRows(QList<ChatSession> rows) {
    auto loaded = std::make_shared<LoadedList>();
    SessionListModel::Rows out;
    const QList<ChatSession> sorted = SessionOrder::uniqueSorted(std::move(rows));
    out.reserve(size_t(sorted.size()));
    for (const ChatSession& session : sorted) {
        if (session.isGroup() && session.bizid) loaded->groupIds.insert(*session.bizid);
        out.push_back(std::make_shared<const SessionRow>(SessionRow::make(session)));
    }
    loaded->contents = SessionListModel::prepare(std::move(out));
    return loaded;
}

} // namespace

SessionStore::Private::Private(SessionStore* owner, const AppStateOptions& storeOptions,
                               AccountStore* accountStore)
    : q(owner)
    , options(storeOptions)
    , account(accountStore) {
    m_sessions = new SessionListModel(q);
    m_cacheWriteTimer.setSingleShot(true);
    m_cacheWriteTimer.setInterval(options.timings.sessionCacheWriteDelay);
    QObject::connect(&m_cacheWriteTimer, &QTimer::timeout, q, [this] { writeCache(m_cacheOwner); });
}

QDateTime SessionStore::Private::now() const {
    return options.clock ? options.clock() : QDateTime::currentDateTimeUtc();
}

SessionStore::SessionStore(const AppStateOptions& options, AccountStore* account, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this, options, account)) {
}

SessionStore::~SessionStore() {
    d->flushCache();
    // The last list reaches the disk before the program goes on to end.
    SessionCache::waitForDone();
}

SessionListModel* SessionStore::list() const {
    return d->m_sessions;
}

QSet<qint64> SessionStore::foldedChatIds() const {
    return LocalPrefs::foldedChatIds();
}

QCoro::Task<> SessionStore::refreshSessions(bool force) {
    if (d->m_refreshing) co_return;
    if (!force && !d->m_sessions->isEmpty() && d->m_fetchedAt &&
        d->m_fetchedAt->secsTo(d->now()) < kSessionsThrottleSeconds)
        co_return;
    QPointer<SessionStore> self(this);
    d->m_refreshing = true;
    d->reloadStarted();
    std::optional<QList<ChatSession>> loaded;
    QString failure;
    try {
        loaded = co_await APIService::chatList();
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    if (!loaded) {
        logLine(QStringLiteral("[chat/list] ") + failure);
        // Rows the server has not given since the sign-in (the cache's) may
        // be far from what it holds: the user is told they were not renewed.
        if (d->m_sessions->isEmpty() || !d->m_fetchedAt)
            d->account->setErrorMessage(QStringLiteral("会话列表加载失败：") + failure);
        d->m_refreshing = false;
        d->reloadEnded(false);
        co_return;
    }
    // De-duplicating, ordering and building the painted rows of a long list
    // is done off the GUI thread.
    // The future is named: GCC 12 destroys a capturing lambda written inside
    // a co_await expression twice.
    QFuture<std::shared_ptr<LoadedList>> building =
        QtConcurrent::run(orderedRows, std::move(*loaded));
    const std::shared_ptr<LoadedList> ordered = co_await std::move(building);
    if (!self) co_return;
    d->m_sessions->replaceContents(std::move(ordered->contents));
    d->m_fetchedAt = d->now();
    if (LocalPrefs::keepChatHistory()) persistCache();
    d->m_refreshing = false;
    d->reloadEnded(true);
    Q_EMIT reloaded(ordered->groupIds);
}

void SessionStore::scheduleRefresh() {
    d->askForReload({});
}

// --- Reloads asked for by pushes ---------------------------------------------------

void SessionStore::Private::askForReload(const QSet<qint64>& chats) {
    bool untracked = chats.isEmpty();
    for (const qint64 chat : chats) {
        if (m_awaitedChats.size() < kMaxReloadTrackedChats)
            m_awaitedChats.insert(chat);
        else
            untracked = true;
    }
    if (m_refreshing) {
        // The running reload may have been asked for before these pushes
        // came: one more follows it, for all of them.
        if (untracked) m_reloadWaiting = true;
        return;
    }
    if (m_reloadPosted) return;
    m_reloadPosted = true;
    QMetaObject::invokeMethod(
        q, [this] { startAskedReload(); }, Qt::QueuedConnection);
}

void SessionStore::Private::startAskedReload() {
    m_reloadPosted = false;
    // A reload begun since the ask answers it.
    if (m_refreshing) return;
    [[maybe_unused]] auto task = q->refreshSessions(true);
}

void SessionStore::Private::reloadStarted() {
    m_answeringChats = std::exchange(m_awaitedChats, {});
    m_reloadWaiting = false;
}

void SessionStore::Private::reloadEnded(bool loaded) {
    if (loaded) {
        for (auto it = m_absentChats.begin(); it != m_absentChats.end();)
            it = m_sessions->rowOf(*it) >= 0 ? m_absentChats.erase(it) : std::next(it);
        for (const qint64 chat : std::as_const(m_answeringChats))
            if (m_sessions->rowOf(chat) < 0 && m_absentChats.size() < kMaxReloadTrackedChats)
                m_absentChats.insert(chat);
        // Pushes that came meanwhile for those chats ask for nothing more.
        for (auto it = m_awaitedChats.begin(); it != m_awaitedChats.end();)
            it = m_absentChats.contains(*it) ? m_awaitedChats.erase(it) : std::next(it);
    }
    m_answeringChats.clear();
    if (m_reloadWaiting || !m_awaitedChats.isEmpty()) askForReload({});
}

void SessionStore::applyIncoming(const QList<MessageRow>& rows, std::optional<qint64> openChat) {
    // The rows as they end after the whole burst, each changed and moved once:
    // the chat of the latest message ends on top.
    QHash<qint64, ChatSession> touched;
    QHash<qint64, int> lastArrival; // chat id -> place of its latest message
    int sequence = 0;
    QSet<qint64> missing; // chats without a row that may be given one

    for (const MessageRow& row : rows) {
        const ChatMessage& message = row.message;
        std::optional<ChatSession> session;
        if (message.chatlinkid) {
            if (auto it = touched.find(*message.chatlinkid); it != touched.end())
                session = *it;
            else
                session = d->m_sessions->find(*message.chatlinkid);
        }
        if (!session) {
            const qint64 chat = message.chatlinkid.value_or(kChatOfChatlessMessages);
            if (!d->m_absentChats.contains(chat)) missing.insert(chat);
            continue;
        }
        const bool open = openChat && message.chatlinkid == *openChat;
        if (!row.displayText.isEmpty()) session->msgresume = row.displayText;
        session->sendtime = message.t;
        session->ct = message.ct;
        session->lastmsgid = message.mid;
        if (!open) session->notreadcount = session->notreadcount.value_or(0) + 1;
        touched.insert(session->id, *session);
        lastArrival.insert(session->id, sequence++);
    }

    QList<qint64> arrival = lastArrival.keys();
    std::sort(arrival.begin(), arrival.end(),
              [&](qint64 a, qint64 b) { return lastArrival.value(a) < lastArrival.value(b); });
    for (const qint64 id : arrival) {
        const int at = d->m_sessions->rowOf(id);
        if (at < 0) continue;
        d->m_sessions->moveRow(at, 0);
        d->m_sessions->update(touched.value(id));
    }
    if (!missing.isEmpty()) d->askForReload(missing);
    // Messages only for chats without a row change nothing to write.
    if (!touched.isEmpty() && LocalPrefs::keepChatHistory()) persistCache();
}

// --- The cache on disk -----------------------------------------------------------

void SessionStore::persistCache() {
    // Coalesced: a burst of messages rewrites the cache once, not once per
    // message.
    d->m_cacheOwner = d->account->currentUid();
    if (!d->m_cacheWriteTimer.isActive()) d->m_cacheWriteTimer.start();
}

void SessionStore::Private::flushCache() {
    if (!m_cacheWriteTimer.isActive()) return;
    m_cacheWriteTimer.stop();
    writeCache(m_cacheOwner);
}

void SessionStore::Private::writeCache(std::optional<qint64> owner) {
    // The rows are shared with the list (one pointer each) and written out
    // on the cache's own thread.
    m_cacheWriteTimer.stop();
    SessionCache::write(m_sessions->snapshot(), owner);
}

void SessionStore::Private::removeCache() {
    m_cacheWriteTimer.stop();
    ++m_cacheRestores;
    SessionCache::remove();
}

void SessionStore::restoreCacheIfNeeded() {
    const std::optional<qint64> user = d->account->currentUid();
    if (!LocalPrefs::keepChatHistory() || !d->m_sessions->isEmpty() || !user) return;
    [[maybe_unused]] auto restoring = restoreCache(this, *user, ++d->m_cacheRestores);
}

// The cache holds decrypted previews of one account. It is read, and its rows
// built, on the cache's own thread; they are shown only to the user it was
// written for, if still signed in, if nothing emptied the list meanwhile and
// if the server's list has not come first.
QCoro::Task<> SessionStore::restoreCache(QPointer<SessionStore> self, qint64 user,
                                         quint64 restore) {
    QCoro::Task<SessionListModel::Contents> loading = SessionCache::load(user);
    SessionListModel::Contents rows = co_await std::move(loading);
    if (!self) co_return;
    const bool shown = !rows.rows.empty() && restore == self->d->m_cacheRestores &&
                       self->d->account->currentUid() == user && self->d->m_sessions->isEmpty();
    if (shown) self->d->m_sessions->replaceContents(std::move(rows));
    Q_EMIT self->cacheRestoreFinished(shown);
}

void SessionStore::signOut(std::optional<qint64> owner) {
    if (LocalPrefs::keepChatHistory()) {
        d->writeCache(owner);
    } else {
        d->removeCache();
        [[maybe_unused]] auto clearing = AppCache::clearAsync(false);
    }
    ++d->m_cacheRestores;
    d->m_sessions->clear();
    d->m_fetchedAt.reset();
    d->m_awaitedChats.clear();
    d->m_answeringChats.clear();
    d->m_absentChats.clear();
    d->m_reloadWaiting = false;
}

void SessionStore::clearLocalChatHistory() {
    d->m_sessions->clear();
    Q_EMIT localHistoryCleared();
    d->removeCache();
    [[maybe_unused]] auto clearing = AppCache::clearAsync(false);
}

} // namespace kivo
