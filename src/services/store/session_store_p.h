#pragma once

// SessionStore's state, shared by its source files.

#include "services/store/session_store.h"

#include <QDateTime>
#include <QTimer>

namespace kivo {

struct SessionStore::Private {
    Private(SessionStore* owner, const AppStateOptions& storeOptions, AccountStore* accountStore);

    QDateTime now() const;
    void writeCache(std::optional<qint64> owner);
    void flushCache();
    void removeCache();

    SessionStore* q;
    AppStateOptions options;
    AccountStore* account;

    SessionListModel* m_sessions = nullptr;
    std::optional<QDateTime> m_fetchedAt;
    bool m_refreshing = false;
    QTimer m_cacheWriteTimer; // runs while a cache write is due
    std::optional<qint64> m_cacheOwner;
    // Counts the restores of the cache begun and what makes a restore under
    // way stale (sign-out, removal).
    quint64 m_cacheRestores = 0;
};

} // namespace kivo
