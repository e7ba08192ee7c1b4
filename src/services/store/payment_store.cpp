/*
 * Gives the money sheets the open chat and the current user. It forwards payment and red-packet
 * calls to the API or, for a grab, to the conversation store. openChatChanged is raised both from
 * the conversation store's selection and from the session list model's row signals. The poll
 * timings are only stored here for callers to read.
 */
#include "services/store/payment_store.h"

#include "network/api/api_money.h"
#include "network/api/api_payment.h"
#include "services/store/account_store.h"
#include "services/store/conversation_store.h"
#include "services/store/session_store.h"

#include <utility>

namespace kivo {

PaymentStore::PaymentStore(AccountStore* account, SessionStore* sessions,
                           ConversationStore* conversation, QObject* parent)
    : QObject(parent)
    , m_account(account)
    , m_conversation(conversation) {
    // sessions is used only here, to hook its list's signals; the store does not keep it.
    connect(conversation, &ConversationStore::selectedSessionIDChanged, this,
            &PaymentStore::openChatChanged);
    // A rename or a change of kind of the open chat's row.
    SessionListModel* rows = sessions->list();
    // A change, insertion or removal of any row, or a reset, raises openChatChanged, not only
    // changes to the open chat's row. Listeners then read openChat again.
    connect(rows, &QAbstractItemModel::dataChanged, this, &PaymentStore::openChatChanged);
    connect(rows, &QAbstractItemModel::modelReset, this, &PaymentStore::openChatChanged);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &PaymentStore::openChatChanged);
    connect(rows, &QAbstractItemModel::rowsInserted, this, &PaymentStore::openChatChanged);
}

void PaymentStore::setPayPollTimings(std::chrono::milliseconds interval, int limit) {
    m_pollInterval = interval;
    m_pollLimit = limit;
}

std::optional<ChatSession> PaymentStore::openChat() const {
    return m_conversation->selectedSession();
}

std::optional<qint64> PaymentStore::currentUserId() const {
    const std::optional<User>& user = m_account->currentUser();
    if (!user) return std::nullopt;
    return user->id;
}

// These forward to the API. Errors thrown there pass through co_await to the caller unchanged.
QCoro::Task<qint64> PaymentStore::createPayment(PayCreateRequest request) {
    co_return co_await APIService::pcPayCreate(std::move(request));
}

QCoro::Task<PcPayStatus> PaymentStore::paymentStatus(qint64 pendingId) {
    co_return co_await APIService::pcPayStatus(pendingId);
}

namespace {
// Any std::exception from the cancel is swallowed, so this detached task never ends in an error.
QCoro::Task<> cancelQuietly(qint64 pendingId) {
    try {
        co_await APIService::pcPayCancel(pendingId);
    } catch (const std::exception&) {
        // Nobody waits for a cancel: its failure is not shown.
    }
}
} // namespace

void PaymentStore::cancelPayment(qint64 pendingId) {
    // The task starts at once and runs on after its handle is dropped. The caller gets no result.
    [[maybe_unused]] auto task = cancelQuietly(pendingId);
}

QCoro::Task<RedPacketStatusInfo> PaymentStore::redPacketStatus(QString serialnumber) {
    co_return co_await APIService::redPacketStatus(std::move(serialnumber));
}

QCoro::Task<RedPacketDetailInfo> PaymentStore::redPacketDetail(QString serialnumber) {
    co_return co_await APIService::redPacketInfo(std::move(serialnumber));
}

// Goes through the conversation store rather than straight to the API; its result and errors pass
// through unchanged.
QCoro::Task<qint64> PaymentStore::grabRedPacket(ChatMessage message) {
    co_return co_await m_conversation->grabRedPacket(std::move(message));
}

} // namespace kivo
