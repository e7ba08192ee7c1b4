/*
 * Holds the notices for the chosen kind. A reload or a change of filter loads page one, and
 * loadMore loads the next page using the id of the last notice shown as its cursor. Both go
 * through load, which records the filter before awaiting and drops any answer that arrives after
 * the filter changed. Failures are reported through the account store's error message.
 */
#include "services/store/channels/channel_notify_state.h"

#include "network/api/api_channels.h"
#include "services/store/account_store.h"
#include "util/api_error.h"

namespace kivo {

QString ChannelNotifyState::filterLabel(int filter) {
    switch (filter) {
    case 1:
        return QStringLiteral("关注");
    case 2:
        return QStringLiteral("点赞");
    case 3:
        return QStringLiteral("评论");
    default:
        return QStringLiteral("全部");
    }
}

std::optional<int> ChannelNotifyState::typeOf(int filter) {
    // Filters 1 to 3 are sent as their own type; 0 and any out-of-range value send no type.
    if (filter >= 1 && filter < kFilterCount) return filter;
    return std::nullopt;
}

ChannelNotifyState::ChannelNotifyState(AccountStore& account, QObject* parent)
    : QObject(parent)
    , m_account(&account)
    , m_items(new ChannelNotifyListModel(this)) {
}

void ChannelNotifyState::setFilter(int filter) {
    // An out-of-range filter is ignored.
    if (filter < 0 || filter >= kFilterCount || filter == m_filter) return;
    m_filter = filter;
    Q_EMIT filterChanged();
    // The reload task is started but not awaited here.
    reload();
}

QCoro::Task<> ChannelNotifyState::reload() {
    co_await load(Page::first);
}

QCoro::Task<> ChannelNotifyState::loadMore() {
    co_await load(Page::next);
}

QCoro::Task<> ChannelNotifyState::load(Page page) {
    std::optional<qint64> cursor;
    if (page == Page::next) {
        if (m_items->isEmpty()) co_return;
        // The cursor is the id of the last notice in the list.
        cursor = m_items->at(m_items->count() - 1).id;
    }
    QPointer<ChannelNotifyState> self(this);
    QPointer<AccountStore> account = m_account;
    const int filter = m_filter;
    setLoading(true);
    std::optional<APIService::ChannelNotifyPage> answer;
    QString failure;
    try {
        answer = co_await APIService::channelsNotifyList(typeOf(filter), cursor);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    // The user chose another kind meanwhile: this page is not the list shown.
    if (filter != m_filter) co_return;
    if (answer) {
        if (page == Page::first)
            m_items->replaceAll(answer->items);
        else
            m_items->append(answer->items);
        // hasMoreChanged is emitted only when the value actually changes.
        if (m_hasMore != answer->hasMore) {
            m_hasMore = answer->hasMore;
            Q_EMIT hasMoreChanged();
        }
    } else if (account) {
        // A failure is reported only while the account store still exists.
        account->setErrorMessage(failure);
    }
    setLoading(false);
}

void ChannelNotifyState::setLoading(bool on) {
    if (m_loading == on) return;
    m_loading = on;
    Q_EMIT loadingChanged();
}

} // namespace kivo
