#pragma once

// SessionStore's state, shared by its source files.

#include "services/store/session_store.h"

#include <QDateTime>
#include <QSet>
#include <QTimer>

namespace kivo {

struct SessionStore::Private {
    Private(SessionStore* owner, const AppStateOptions& storeOptions, AccountStore* accountStore);

    QDateTime now() const;
    // Pushes for chats the list does not hold ask for a reload through here.
    void askForReload(const QSet<qint64>& chats);
    void startAskedReload();
    // A reload began: it answers every chat asked for until now.
    void reloadStarted();
    // A reload ended: the chats it answered that its list does not hold are
    // not asked for again; one more reload follows when pushes asked meanwhile.
    void reloadEnded(bool loaded);
    void writeCache(std::optional<qint64> owner);
    void flushCache();
    void removeCache();

    SessionStore* q;
    AppStateOptions options;
    AccountStore* account;

    SessionListModel* m_sessions = nullptr;
    std::optional<QDateTime> m_fetchedAt;
    bool m_refreshing = false;
    // Reloads asked for by pushes: at most one runs and one more waits for
    // every push that comes meanwhile.
    bool m_reloadPosted = false;   // one starts on the next turn
    bool m_reloadWaiting = false;  // one follows the running one
    QSet<qint64> m_awaitedChats;   // asked for since the running reload began
    QSet<qint64> m_answeringChats; // asked for before the running reload began
    // Chats a list loaded after their push still did not hold.
    QSet<qint64> m_absentChats;
    QTimer m_cacheWriteTimer; // runs while a cache write is due
    std::optional<qint64> m_cacheOwner;
    // Counts the restores of the cache begun and what makes a restore under
    // way stale (sign-out, removal).
    quint64 m_cacheRestores = 0;
};

} // namespace kivo
