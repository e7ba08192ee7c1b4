/*
 * Fills the favourites model from the server and deletes single favourites. Each coroutine checks
 * a QPointer after its await, so a state destroyed meanwhile is never written.
 */
#include "services/store/emotions/collect_list_state.h"

#include "network/api/api_chat_extras.h"
#include "util/api_error.h"

#include <QPointer>

namespace kivo {

CollectListState::CollectListState(QObject* parent)
    : QObject(parent)
    , m_items(new CollectedMessageListModel(this)) {
}

QCoro::Task<> CollectListState::load() {
    QPointer<CollectListState> self(this);
    try {
        QList<CollectedMessage> items = co_await APIService::collectMsgList();
        if (!self) co_return;
        m_items->replaceAll(std::move(items));
    } catch (const std::exception& error) {
        if (!self) co_return;
        m_error = errorText(error);
        Q_EMIT errorChanged();
    }
}

QCoro::Task<bool> CollectListState::deleteItem(qint64 id) {
    QPointer<CollectListState> self(this);
    try {
        co_await APIService::collectDeleteMsg(id);
    } catch (const std::exception&) {
        // Refused or lost: the favourite is still on the server, so it stays.
        co_return false;
    }
    // The rows go only after the server accepted; true is returned even when the state is already
    // gone.
    if (self) m_items->removeAll(id);
    co_return true;
}

} // namespace kivo
