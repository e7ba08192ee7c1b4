// The session list: reloads, their order, and the session cache.

#include "services/store/app_state.h"

#include "models/json/json_text.h"
#include "network/api/api_chat.h"
#include "services/store/lists/session_list_model.h"
#include "services/store/session_order.h"
#include "settings/local_prefs.h"
#include "settings/user_defaults.h"
#include "util/api_error.h"
#include "util/log.h"

#include <QJsonArray>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace kivo {

namespace {

// Five minutes.
constexpr qint64 kSessionsThrottleSeconds = 300;

QString cacheKey() {
    return QString::fromLatin1(ChatSession::kCacheKey);
}

// The cache holds decrypted previews of one account: it is restored only for
// the user it was written for.
QString cacheOwnerKey() {
    return cacheKey() + QStringLiteral(".owner");
}

// Takes the list by value so it can be moved into the worker thread. Duplicates are removed and
// the list is ordered by SessionOrder before the rows are built.
QList<SessionRow> orderedRows(QList<ChatSession> rows) {
    QList<SessionRow> out;
    const QList<ChatSession> sorted = SessionOrder::uniqueSorted(std::move(rows));
    out.reserve(sorted.size());
    for (const ChatSession& session : sorted) out.append(SessionRow::make(session));
    return out;
}

} // namespace

void AppState::setSessionRows(QList<SessionRow> rows) {
    m_sessions->replaceAll(std::move(rows));
}

QCoro::Task<> AppState::refreshSessions(bool force) {
    // A refresh already under way makes every other call return, a forced one included.
    if (m_sessionsRefreshing) co_return;
    // Without force, the request is skipped while the list has rows and the last fetch is under
    // 300 s old. For example, a fetch 120 s ago means no request; an empty list always fetches.
    if (!force && !m_sessions->isEmpty() && m_sessionsFetchedAt &&
        m_sessionsFetchedAt->secsTo(now()) < kSessionsThrottleSeconds)
        co_return;
    QPointer<AppState> self(this);
    m_sessionsRefreshing = true;
    std::optional<QList<ChatSession>> loaded;
    QString failure;
    try {
        loaded = co_await APIService::chatList();
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    // On failure a filled list stays as it was, and the error is shown only when there is nothing
    // to show. The fetch time is not updated, so the next call tries again.
    if (!loaded) {
        logLine(QStringLiteral("[chat/list] ") + failure);
        if (m_sessions->isEmpty()) setErrorMessage(QStringLiteral("会话列表加载失败：") + failure);
        m_sessionsRefreshing = false;
        co_return;
    }
    // De-duplicating, ordering and building the painted rows of a long list
    // is done off the GUI thread.
    // The future is named: GCC 12 destroys a capturing lambda written inside
    // a co_await expression twice.
    QFuture<QList<SessionRow>> building = QtConcurrent::run(orderedRows, std::move(*loaded));
    QList<SessionRow> ordered = co_await std::move(building);
    if (!self) co_return;
    setSessionRows(std::move(ordered));
    m_sessionsFetchedAt = now();
    // The cache is written only when the keep-history preference is on.
    if (LocalPrefs::keepChatHistory()) persistSessionCache();
    m_sessionsRefreshing = false;
}

void AppState::persistSessionCache() {
    // Coalesced: a burst of messages rewrites the cache once, not once per
    // message.
    m_cacheOwner = m_currentUser ? std::optional<qint64>(m_currentUser->id) : std::nullopt;
    if (!m_cacheWriteTimer.isActive()) m_cacheWriteTimer.start();
}

void AppState::flushSessionCache() {
    // Writes only when a scheduled write is still pending.
    if (!m_cacheWriteTimer.isActive()) return;
    m_cacheWriteTimer.stop();
    writeSessionCache(m_cacheOwner);
}

void AppState::writeSessionCache(std::optional<qint64> owner) {
    // Stopping the timer means a direct write also cancels a pending scheduled write.
    m_cacheWriteTimer.stop();
    QJsonArray array;
    for (int i = 0; i < m_sessions->count(); ++i)
        array.append(m_sessions->at(i).cacheDict());
    UserDefaults::setValue(cacheKey(), writeJsonText(array));
    // With no owner, the owner key is removed, so restoreSessionCacheIfNeeded will refuse this
    // cache.
    if (owner)
        UserDefaults::setValue(cacheOwnerKey(), *owner);
    else
        UserDefaults::remove(cacheOwnerKey());
}

void AppState::removeSessionCache() {
    m_cacheWriteTimer.stop();
    UserDefaults::remove(cacheKey());
    UserDefaults::remove(cacheOwnerKey());
}

void AppState::restoreSessionCacheIfNeeded() {
    // The cache is restored only when the preference is on, the list is empty and a user is known.
    if (!LocalPrefs::keepChatHistory() || !m_sessions->isEmpty() || !m_currentUser) return;
    const QJsonValue owner = UserDefaults::json(cacheOwnerKey());
    // The owner is stored as a JSON number and compared after conversion to qint64; a missing or
    // non-numeric owner refuses the restore.
    if (!owner.isDouble() || qint64(owner.toDouble()) != m_currentUser->id) return;
    const QString text = UserDefaults::stringValue(cacheKey());
    if (text.isEmpty()) return;
    const auto parsed = parseJsonText(text.toUtf8());
    if (!parsed || !parsed->isArray()) return;
    QList<SessionRow> rows;
    for (const QJsonValue& value : parsed->toArray()) {
        // One element that is not an object abandons the whole restore. An object that
        // ChatSession::from rejects is skipped. The rows keep the order they were cached in.
        if (!value.isObject()) return;
        if (auto session = ChatSession::from(value.toObject()))
            rows.append(SessionRow::make(std::move(*session)));
    }
    if (!rows.isEmpty()) setSessionRows(std::move(rows));
}

} // namespace kivo
