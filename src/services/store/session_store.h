#pragma once

// The chat list: its reloads, its order, its cache on disk, and the chat
// settings of the chat-information sheet (pin, mute, fold, reminder, clear,
// report).

#include "models/chat/chat_session.h"
#include "services/store/app_state_options.h"
#include "services/store/lists/session_list_model.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kivo {

class AccountStore;
struct MessageRow;

class SessionStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(kivo::SessionListModel* list READ list CONSTANT)

public:
    SessionStore(const AppStateOptions& options, AccountStore* account, QObject* parent = nullptr);
    ~SessionStore() override;

    // The rows, owned by the store and changed in place.
    SessionListModel* list() const;
    // The locally folded chats (a device preference, read afresh).
    QSet<qint64> foldedChatIds() const;

    // Reloads the list; within 300 s of the last reload only when forced (or
    // the list is empty); nothing while a reload runs. A failure keeps the
    // rows and is shown when none were loaded since the sign-in (no rows, or
    // the cache's).
    QCoro::Task<> refreshSessions(bool force);
    // A forced reload on the next turn of the event loop, for a push; while
    // one runs, one more after it. Every push that comes meanwhile shares it.
    void scheduleRefresh();

    QCoro::Task<> setSessionPinned(qint64 chatId, bool pinned);
    QCoro::Task<> setSessionMuted(ChatSession session, bool mute);
    void setSessionFolded(qint64 chatId, bool folded);
    QCoro::Task<> setSessionRemind(qint64 chatId, bool on);
    // The chat's message-reminder setting as the server keeps it; nothing
    // when it cannot be read (nothing is shown then).
    QCoro::Task<std::optional<bool>> sessionRemindOn(qint64 chatId);
    QCoro::Task<> clearChatHistory(qint64 sessionId);
    QCoro::Task<> reportSession(qint64 chatId);
    // Empties the list and its cache (the settings' "clear chat history").
    void clearLocalChatHistory();

    // --- Routed by AppState -------------------------------------------------------
    // After a sign-in: shows the signed-in user's cached list, if any, once
    // it is read (in the background) and unless the server's came first.
    void restoreCacheIfNeeded();
    // The rows of a burst of new messages: each chat's row changed and moved
    // once, the chat of the latest message ending on top; a chat the list
    // does not hold asks for a reload as scheduleRefresh does, unless a
    // reload begun after an earlier push for it did not hold it either.
    // openChat's row gains no unread mark.
    void applyIncoming(const QList<MessageRow>& rows, std::optional<qint64> openChat);
    // Writes the list to its cache soon (when history is kept).
    void persistCache();
    // Sign-out: keeps the list on disk for `owner` or forgets it, then
    // empties it.
    void signOut(std::optional<qint64> owner);

Q_SIGNALS:
    // The set of folded chats changed: the chat list recomputes its folded
    // and main rows.
    void foldedChatIdsChanged();
    // The server emptied a chat's history; the open chat follows.
    void chatHistoryCleared(qint64 chatId);
    // The whole list was emptied on this device.
    void localHistoryCleared();
    // A restore of the cached list ended, with the rows shown or not.
    void cacheRestoreFinished(bool restored);
    // The server's list replaced the rows; `groupIds` are the groups its
    // group chats belong to.
    void reloaded(const QSet<qint64>& groupIds);

private:
    static QCoro::Task<> restoreCache(QPointer<SessionStore> self, qint64 user, quint64 restore);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kivo
