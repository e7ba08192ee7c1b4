// Red packets, transfers and group relays; static and live locations; and
// calls from the open chat.

#include "services/store/conversation_store_p.h"

#include "network/api/api_chat_extras.h"
#include "network/api/api_chat_send.h"
#include "network/api/api_money.h"
#include "network/api/api_relay.h"
#include "services/calls/call_controller.h"
#include "services/store/account_store.h"
#include "services/store/contacts_store.h"
#include "services/store/failure_of.h"
#include "services/store/navigation.h"
#include "util/api_error.h"

#include <QPointer>

namespace kivo {

namespace {

// Shown for a message with no red packet info and also for one with no chat id to send, so both
// cases throw the same error from grabRedPacket.
const QString kBadRedPacket = QStringLiteral("红包信息无效");
// Set by createGroupRelay when no chat is open, the open chat is not a group, or the group has no
// bizid.
const QString kRelayGroupsOnly = QStringLiteral("仅支持群聊接龙");
// Set by startCall when no chat is open or the open chat is a group.
const QString kCallOnlyOneToOne = QStringLiteral("仅支持私聊发起通话");
// Set by startCall when callPeerUid finds no single uid for the one-to-one chat.
const QString kCallNoPeer = QStringLiteral("无法获取对方用户，请稍后重试");

// Unlike deleting and forwarding, an id of 0 goes to the server here.
std::optional<qint64> moneyChatId(const std::optional<qint64>& open, const ChatMessage& message) {
    // The open session's id wins over the message's own chatlinkid. For example, open 42 and
    // chatlinkid 7 gives 42, while no open chat and chatlinkid 7 gives 7. When both are empty the
    // result is nullopt, which callers treat as a bad message.
    return open ? open : message.chatlinkid;
}

} // namespace

// --- Red packets, transfers and relays ------------------------------------------------

QCoro::Task<qint64> ConversationStore::grabRedPacket(ChatMessage message) {
    // Without packet info there is no serial number to claim, so the task fails instead of
    // yielding a value.
    const std::optional<MsgRedPacketInfo> packet = message.redPacketInfo();
    if (!packet) throw APIError::server(kBadRedPacket);
    const std::optional<qint64> chat = moneyChatId(d->m_selectedSessionID, message);
    if (!chat) throw APIError::server(kBadRedPacket);
    // A refusal ("ok" false) is thrown with the server's message: the caller
    // shows it, never an amount.
    auto request = APIService::grabRedPacket(packet->serialnumber, *chat);
    // The request is awaited directly, so its exceptions reach the caller of grabRedPacket.
    // receiveTransfer instead turns a failure into setError.
    co_return co_await std::move(request);
}

QCoro::Task<> ConversationStore::receiveTransfer(ChatMessage message) {
    const std::optional<MsgTransferInfo> transfer = message.transferInfo();
    // A message without transfer info or chat id is ignored without an error, unlike
    // grabRedPacket, which throws.
    if (!transfer) co_return;
    const std::optional<qint64> chat = moneyChatId(d->m_selectedSessionID, message);
    if (!chat) co_return;
    // The store may be destroyed while the request runs. d is touched afterwards only if this
    // pointer is still set.
    QPointer<ConversationStore> self(this);
    auto request = APIService::receiveTransfer(transfer->id, *chat);
    // failureOf yields the failure text or nothing. value_or makes "nothing" an empty string, so
    // only a non-empty text reaches setError.
    const QString failure = (co_await failureOf(std::move(request))).value_or(QString());
    if (self && !failure.isEmpty()) d->setError(failure);
}

QCoro::Task<> ConversationStore::createGroupRelay(QString title, QString example) {
    const std::optional<ChatSession> session = selectedSession();
    if (!session || !session->isGroup() || !session->bizid) {
        d->setError(kRelayGroupsOnly);
        co_return;
    }
    QPointer<ConversationStore> self(this);
    // The group's bizid is what identifies the group to the relay request, which is why a group
    // without one is refused above.
    auto request = APIService::createGroupRelay(*session->bizid, title, example);
    const QString failure = (co_await failureOf(std::move(request))).value_or(QString());
    if (self && !failure.isEmpty()) d->setError(failure);
}

QCoro::Task<GroupRelayDetail> ConversationStore::groupRelayDetail(QString relayid) {
    // Plain pass-through: errors from the request propagate to the caller unchanged.
    co_return co_await APIService::groupRelayDetail(std::move(relayid));
}

QCoro::Task<> ConversationStore::joinGroupRelay(QString relayid, QString content) {
    co_await APIService::joinGroupRelay(std::move(relayid), std::move(content));
}

// --- Locations -------------------------------------------------------------------------

QCoro::Task<> ConversationStore::sendStaticLocation(double lat, double lng, QString address,
                                                    QByteArray mapPNG) {
    const std::optional<ChatSession> chat = selectedSession();
    if (!chat) co_return;
    QPointer<ConversationStore> self(this);
    // The message itself comes back through the IM notice.
    auto upload = APIService::sendStaticLocation(chat->id, lat, lng, address,
                                                 d->m_burnAfterReadEnabled, std::move(mapPNG));
    // No local row is added for a static location; only a failure is reported here.
    const std::optional<QString> failure = co_await failureOf(std::move(upload));
    if (!self || !failure) co_return;
    d->setError(*failure);
}

QCoro::Task<> ConversationStore::startLiveLocation(double lat, double lng) {
    const std::optional<ChatSession> chat = selectedSession();
    if (!chat) co_return;
    QPointer<ConversationStore> self(this);
    std::optional<qint64> sharing;
    QString failure;
    // The exception is turned into text inside the try, so that the self check and setError run
    // after the await in one place.
    try {
        sharing = co_await APIService::shareLocationStart(chat->id, lat, lng);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    if (!sharing) {
        d->setError(failure);
        co_return;
    }
    // Recording the sharing session id lets listeners of liveLocationSessionIdChanged follow the
    // live location that was just started.
    d->set(d->m_liveLocationSessionId, sharing, &ConversationStore::liveLocationSessionIdChanged);
}

QCoro::Task<> ConversationStore::joinLiveLocation(qint64 sessionId, double lat, double lng) {
    QPointer<ConversationStore> self(this);
    QString failure;
    // shareLocationJoin yields no value, so this flag, rather than a returned id, tells success
    // from failure.
    bool joined = false;
    try {
        co_await APIService::shareLocationJoin(sessionId, lat, lng);
        joined = true;
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    if (!joined) {
        d->setError(failure);
        co_return;
    }
    // On joining, the given session id becomes the store's live location session, just as
    // startLiveLocation records the id it got back.
    d->set(d->m_liveLocationSessionId, std::optional<qint64>(sessionId),
           &ConversationStore::liveLocationSessionIdChanged);
}

// --- Calls -------------------------------------------------------------------------------

std::optional<qint64> ConversationStore::Private::callPeerUid(const ChatSession& row) const {
    // A known bizid is taken as the peer's uid without looking at contacts.
    if (row.bizid) return row.bizid;
    // Without the peer's id the chat's title names the friend. Two friends
    // may share a name: calling the first of them could ring the wrong
    // person, so only a single match counts.
    const QString title = row.displayName();
    std::optional<qint64> match;
    for (const Friend& candidate : peers.contacts->friends()->friends()) {
        if (candidate.displayName() != title) continue;
        // A second friend with the same display name makes the match ambiguous. For example, two
        // friends titled "Ann" give nullopt, exactly one gives that friend's uid, and none gives
        // nullopt.
        if (match) return std::nullopt;
        match = candidate.uid;
    }
    return match;
}

void ConversationStore::startCall(CallType type) {
    const std::optional<ChatSession> chat = selectedSession();
    if (!chat || chat->isGroup()) {
        d->setError(kCallOnlyOneToOne);
        return;
    }
    const std::optional<qint64> peer = d->callPeerUid(*chat);
    if (!peer) {
        d->setError(kCallNoPeer);
        return;
    }
    // The chat tab is selected before the call starts.
    d->peers.navigation->setSelectedTab(Navigation::Tab::chat);
    d->peers.calls->startOutgoing(*peer, chat->displayName(), chat->avatar, type);
}

} // namespace kivo
