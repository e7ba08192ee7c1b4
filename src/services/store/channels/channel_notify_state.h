#pragma once

// The interaction-notice sheet: the notices of one kind (or all), paged by
// the id of the last one shown. Loads are not serialised; an answer for a
// kind no longer selected is dropped. Main thread only.

#include "services/store/lists/channel_notify_list_model.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo {

class AccountStore;

class ChannelNotifyState : public QObject {
    Q_OBJECT
    Q_PROPERTY(int filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(kivo::ChannelNotifyListModel* items READ items CONSTANT)

public:
    // 0 all, 1 follows, 2 likes, 3 comments.
    static constexpr int kFilterCount = 4;
    static QString filterLabel(int filter);
    // The type sent for a filter; nothing for "all".
    static std::optional<int> typeOf(int filter);

    ChannelNotifyState(AccountStore& account, QObject* parent);

    ChannelNotifyListModel* items() const { return m_items; }
    int filter() const { return m_filter; }
    // Selects another kind and loads its first page; the same kind again
    // does nothing.
    void setFilter(int filter);
    bool loading() const { return m_loading; }
    bool hasMore() const { return m_hasMore; }

    QCoro::Task<> reload();
    // The page after the last notice shown; nothing while the list is empty.
    QCoro::Task<> loadMore();

Q_SIGNALS:
    void filterChanged();
    void loadingChanged();
    void hasMoreChanged();

private:
    enum class Page { first, next };
    QCoro::Task<> load(Page page);
    void setLoading(bool on);

    QPointer<AccountStore> m_account;
    ChannelNotifyListModel* m_items = nullptr;
    int m_filter = 0;
    bool m_loading = false;
    bool m_hasMore = false;
};

} // namespace kivo
