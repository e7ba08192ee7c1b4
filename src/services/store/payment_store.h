#pragma once

// Money in a chat: red packets and transfers created as pending orders that
// the phone confirms, their status and cancellation, and opening a received
// red packet (its status, its claims and the grab). The sheets hold their
// own flow state; this store gives them the open chat and the operations.

#include "models/chat/chat_message.h"
#include "models/chat/chat_session.h"
#include "models/money/pay_create_request.h"
#include "models/money/pc_pay_status.h"
#include "models/money/red_packet_detail_info.h"
#include "models/money/red_packet_status_info.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace kivo {

class AccountStore;
class ConversationStore;
class SessionStore;

class PaymentStore : public QObject {
    Q_OBJECT
public:
    PaymentStore(AccountStore* account, SessionStore* sessions, ConversationStore* conversation,
                 QObject* parent = nullptr);

    // The chat a payment goes to: the open one, read afresh on every call.
    std::optional<ChatSession> openChat() const;
    // The signed-in user's id; none when nobody is signed in.
    std::optional<qint64> currentUserId() const;

    // How often and how many times a pending order is asked about: every
    // 2 s, at most 150 times, unless a test sets its own.
    std::chrono::milliseconds payPollInterval() const { return m_pollInterval; }
    int payPollLimit() const { return m_pollLimit; }
    void setPayPollTimings(std::chrono::milliseconds interval, int limit);

    // --- Phone-confirmed payments ---------------------------------------------------
    // The pending order's id; throws the failure's error (a missing id is
    // "创建支付确认失败").
    QCoro::Task<qint64> createPayment(PayCreateRequest request);
    // Throws transport failures; an odd answer is an undecided status.
    QCoro::Task<PcPayStatus> paymentStatus(qint64 pendingId);
    // Fire and forget: the outcome is not reported.
    void cancelPayment(qint64 pendingId);

    // --- Received red packets --------------------------------------------------------
    QCoro::Task<RedPacketStatusInfo> redPacketStatus(QString serialnumber);
    // A long claim list is read into records on the thread pool.
    QCoro::Task<RedPacketDetailInfo> redPacketDetail(QString serialnumber);
    // The amount won, in fen; a refusal throws the server's message. The
    // grab runs to its end even when the caller has gone.
    QCoro::Task<qint64> grabRedPacket(ChatMessage message);

Q_SIGNALS:
    // The open chat changed: another chat, or the open chat's row.
    void openChatChanged();

private:
    AccountStore* m_account;
    ConversationStore* m_conversation;
    std::chrono::milliseconds m_pollInterval{2000};
    int m_pollLimit = 150;
};

} // namespace kivo
