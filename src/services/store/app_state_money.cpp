// Red packets, transfers, group relays and favourites: one request each on
// a message of the open chat or on the open group.

#include "services/store/app_state.h"

#include "models/chat/collect_msg_builder.h"
#include "network/api/api_chat_extras.h"
#include "network/api/api_money.h"
#include "network/api/api_relay.h"
#include "services/store/failure_of.h"
#include "util/api_error.h"

namespace kivo {

namespace {

// Red packets and transfers find their chat through moneyChatId, which prefers the open session
// over the message's chatlinkid. Each then sends one request through APIService. grabRedPacket
// throws when the info or the chat is missing and returns the awaited result. Transfers and relays
// report a failure through the store's error text. Collecting builds a JSON payload for a message,
// while a sticker goes to collectEmotion. Both share m_collectInFlight, so a second collect while
// one is running returns without a request.
const QString kBadRedPacket = QStringLiteral("红包信息无效");
const QString kRelayGroupsOnly = QStringLiteral("仅支持群聊接龙");
const QString kNoEmotionPath = QStringLiteral("无法获取表情地址");
const QString kCollectedToast = QStringLiteral("已收藏");
const QString kEmotionAddedToast = QStringLiteral("已添加到表情");

constexpr qint64 kStickerKind = 15;

// Unlike deleting and forwarding, an id of 0 goes to the server here.
std::optional<qint64> moneyChatId(const std::optional<qint64>& open, const ChatMessage& message) {
    return open ? open : message.chatlinkid;
}

} // namespace

QCoro::Task<qint64> AppState::grabRedPacket(ChatMessage message) {
    const std::optional<MsgRedPacketInfo> packet = message.redPacketInfo();
    // Both missing-info cases throw a server-style APIError with kBadRedPacket, so the caller
    // handles them like a refusal.
    if (!packet) throw APIError::server(kBadRedPacket);
    const std::optional<qint64> chat = moneyChatId(m_selectedSessionID, message);
    if (!chat) throw APIError::server(kBadRedPacket);
    // A refusal ("ok" false) is thrown with the server's message: the caller
    // shows it, never an amount.
    auto request = APIService::grabRedPacket(packet->serialnumber, *chat);
    // The awaited request's qint64 result is returned unchanged.
    co_return co_await std::move(request);
}

QCoro::Task<> AppState::receiveTransfer(ChatMessage message) {
    const std::optional<MsgTransferInfo> transfer = message.transferInfo();
    // A message without transfer info or a chat is ignored silently, unlike a red packet.
    if (!transfer) co_return;
    const std::optional<qint64> chat = moneyChatId(m_selectedSessionID, message);
    if (!chat) co_return;
    QPointer<AppState> self(this);
    auto request = APIService::receiveTransfer(transfer->id, *chat);
    const QString failure = (co_await failureOf(std::move(request))).value_or(QString());
    // Success shows nothing. A failure is shown only while the store exists.
    if (self && !failure.isEmpty()) setErrorMessage(failure);
}

QCoro::Task<> AppState::createGroupRelay(QString title, QString example) {
    const std::optional<ChatSession> session = selectedSession();
    // Only a group session (chatmode 2) with a bizid can create a relay, and that bizid is the
    // group sent to the server.
    if (!session || session->chatmode != 2 || !session->bizid) {
        setErrorMessage(kRelayGroupsOnly);
        co_return;
    }
    QPointer<AppState> self(this);
    auto request = APIService::createGroupRelay(*session->bizid, title, example);
    const QString failure = (co_await failureOf(std::move(request))).value_or(QString());
    if (self && !failure.isEmpty()) setErrorMessage(failure);
}

QCoro::Task<> AppState::collectMessage(ChatMessage message) {
    // The sticker test comes before the in-flight test, which collectEmotion makes itself.
    if (message.ct == kStickerKind) {
        auto collecting = collectEmotion(std::move(message));
        co_await std::move(collecting);
        co_return;
    }
    // While a collect is running, this call returns with no message.
    if (m_collectInFlight) co_return;
    m_collectInFlight = true;
    QString payload;
    try {
        payload = CollectMsgBuilder::buildJSON(message);
    } catch (const std::exception& error) {
        setErrorMessage(errorText(error));
        // The flag is released on this early return, so a failed build does not block later
        // collects.
        m_collectInFlight = false;
        co_return;
    }
    QPointer<AppState> self(this);
    auto request = APIService::collectAddMsg(payload);
    const std::optional<QString> failure = co_await failureOf(std::move(request));
    if (!self) co_return;
    if (!failure)
        showToast(kCollectedToast);
    else
        setErrorMessage(*failure);
    m_collectInFlight = false;
}

QCoro::Task<> AppState::collectEmotion(ChatMessage message) {
    if (m_collectInFlight) co_return;
    m_collectInFlight = true;
    const std::optional<QString> path = message.emotionRelativePath();
    // The flag is already set here, so the early return releases it.
    if (!path || path->isEmpty()) {
        setErrorMessage(kNoEmotionPath);
        m_collectInFlight = false;
        co_return;
    }
    // The sticker's pixel width and height go with its relative path.
    const auto [width, height] = message.emotionPixelSize();
    QPointer<AppState> self(this);
    auto request = APIService::collectAddEmotion(*path, width, height);
    const std::optional<QString> failure = co_await failureOf(std::move(request));
    if (!self) co_return;
    if (!failure)
        showToast(kEmotionAddedToast);
    else
        setErrorMessage(*failure);
    m_collectInFlight = false;
}

} // namespace kivo
