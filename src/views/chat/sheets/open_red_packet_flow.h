#pragma once

// The phases of opening a received red packet, apart from the widgets: ask
// for its status, grab it, load its claims, and go to the claim detail and
// back. Every task holds a guard on the flow: a result that arrives after
// the sheet closed is dropped (the grab itself still runs to its end in the
// store).

#include "models/chat/chat_message.h"
#include "models/money/red_packet_detail_info.h"
#include "models/money/red_packet_status_info.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace kivo {

class PaymentStore;

class OpenRedPacketFlow : public QObject {
    Q_OBJECT
public:
    enum class Phase {
        loading,
        sealed,
        opening,
        opened,
        alreadyGot,
        empty,
        expired,
        failed,
        detail
    };
    Q_ENUM(Phase)

    // Milliseconds of a steady clock; tests move it.
    using Clock = std::function<qint64()>;
    static constexpr std::chrono::milliseconds kMinimumSpin{700};

    OpenRedPacketFlow(PaymentStore& store, ChatMessage message, QObject* parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setMinimumSpin(std::chrono::milliseconds spin) { m_minimumSpin = spin; }

    const ChatMessage& message() const { return m_message; }
    Phase phase() const { return m_phase; }
    qint64 amountFen() const { return m_amountFen; }
    const std::optional<QString>& errorText() const { return m_errorText; }
    bool openSpinning() const { return m_openSpinning; }
    const std::optional<RedPacketDetailInfo>& detail() const { return m_detail; }
    bool detailLoading() const { return m_detailLoading; }
    const std::optional<QString>& detailError() const { return m_detailError; }
    const std::optional<Phase>& returnPhase() const { return m_returnPhase; }

    // The signed-in user sent it (never when nobody is known to be signed in).
    bool isMine() const;
    QString senderName() const;
    QString blessing() const;
    bool lucky() const;
    // The sender's avatar path: the detail's, else the message's.
    std::optional<QString> senderAvatar() const;

    // Asks for the status (or, for the user's own packet, opens the detail).
    QCoro::Task<> loadStatus();
    void applyStatus(const RedPacketStatusInfo& status);
    // The coin: grabs the packet. Only from `sealed`.
    QCoro::Task<> openPacket();
    // Shows the claim detail and loads it; `from` (default: the phase now)
    // is where "返回" leads.
    QCoro::Task<> openDetail(std::optional<Phase> from = std::nullopt);
    // Loads the claim detail without showing a spinner.
    QCoro::Task<> prefetchDetail();
    // The detail pane's "返回".
    void back();

Q_SIGNALS:
    void changed();
    // The amount was just won or found: the sheet plays its entrance.
    void openedMotion();

private:
    void setPhase(Phase phase);
    qint64 now() const;

    PaymentStore& m_store;
    ChatMessage m_message;
    Clock m_clock;
    std::chrono::milliseconds m_minimumSpin = kMinimumSpin;

    Phase m_phase = Phase::loading;
    qint64 m_amountFen = 0;
    std::optional<QString> m_errorText;
    bool m_openSpinning = false;
    std::optional<RedPacketDetailInfo> m_detail;
    bool m_detailLoading = false;
    std::optional<QString> m_detailError;
    std::optional<Phase> m_returnPhase;
};

} // namespace kivo
