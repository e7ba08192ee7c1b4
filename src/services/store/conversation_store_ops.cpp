// Operations on messages of the open chat: recalling, deleting and
// forwarding, merge-forwarding the selection, favourites, translation and
// the burn-after-reading acknowledgement.

#include "services/store/conversation_store_p.h"

#include "models/chat/collect_msg_builder.h"
#include "network/api/api_chat.h"
#include "network/api/api_chat_extras.h"
#include "network/api/api_chat_send.h"
#include "services/store/account_store.h"
#include "services/store/failure_of.h"
#include "services/translation/translate_service.h"
#include "util/api_error.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace kivo {

namespace {

const QString kNoMessageId = QStringLiteral("消息ID为空");
const QString kNoChatId = QStringLiteral("会话id参数为空");
const QString kNoTarget = QStringLiteral("请选择转发目标");
const QString kNoFriendChat = QStringLiteral("无法打开目标会话");
const QString kNoGroupChat = QStringLiteral("无法打开目标群");
const QString kNoEmotionPath = QStringLiteral("无法获取表情地址");
const QString kCollectedToast = QStringLiteral("已收藏");
const QString kEmotionAddedToast = QStringLiteral("已添加到表情");

// The merged record's "chatMode": 1 a friend, 2 a group.
constexpr int kToFriend = 1;
constexpr int kToGroup = 2;

// Text, or a kind this client does not know: its text is offered back.
bool qualifiesForReedit(const ChatMessage& message) {
    // A message with no ct, or of a kind this client does not know, also qualifies. Other known
    // kinds give no draft.
    return !message.ct || message.kind() == MessageContentType::text || !message.kind();
}

bool isBurnMessage(const ChatMessage& message) {
    // Only the two spellings "burn":1 and "burn": 1 in the raw text count. A message with no
    // operbizdata reads as empty, so it is not a burn message.
    const QString data = message.operbizdata.value_or(QString());
    return data.contains(QLatin1StringView(R"("burn":1)")) ||
           data.contains(QLatin1StringView(R"("burn": 1)"));
}

// Asks the server to recall or delete a message of the open chat, then takes
// it out of the list; a refusal is shown instead and the message stays.
QCoro::Task<> operThenRemove(ConversationStore* store, AccountStore* account, qint64 chat,
                             qint64 mid, APIService::MsgOper oper) {
    // The guard is checked after the await. A refusal is reported through the account store's
    // error message rather than this store's setError.
    QPointer<ConversationStore> self(store);
    auto request = APIService::msgOper(chat, mid, oper);
    const std::optional<QString> failure = co_await failureOf(std::move(request));
    if (!self) co_return;
    if (!failure)
        self->messages()->removeMid(mid);
    else
        account->setErrorMessage(*failure);
}

} // namespace

std::optional<qint64>
ConversationStore::Private::operationChatId(const ChatMessage& message) const {
    // The open chat takes precedence over the message's own chatlinkid, and 0 counts as missing.
    // Example: no chat open and a chatlinkid of 0 give nothing.
    const std::optional<qint64> chat =
        m_selectedSessionID ? m_selectedSessionID : message.chatlinkid;
    if (!chat || *chat == 0) return std::nullopt;
    return chat;
}

std::optional<qint64> ConversationStore::Private::checkedChat(const ChatMessage& message) {
    // The mid is checked first, so a message lacking both shows only the missing-id error. A
    // returned chat therefore means that message.mid is set, and callers dereference it.
    if (!message.mid) {
        setError(kNoMessageId);
        return std::nullopt;
    }
    const std::optional<qint64> chat = operationChatId(message);
    if (!chat) setError(kNoChatId);
    return chat;
}

QCoro::Task<> ConversationStore::withdrawMessage(ChatMessage message) {
    const std::optional<qint64> chat = d->checkedChat(message);
    if (!chat) co_return;
    // The draft is set before the recall request, so it stays even if the recall is refused. Empty
    // text and text starting with '[' are not offered.
    if (qualifiesForReedit(message)) {
        const QString text = message.displayText(d->currentNick());
        if (!text.isEmpty() && !text.startsWith(u'[')) setReeditDraft(text);
    }
    co_await operThenRemove(this, d->peers.account, *chat, *message.mid,
                            APIService::MsgOper::recall);
}

QCoro::Task<> ConversationStore::deleteMessage(ChatMessage message) {
    const std::optional<qint64> chat = d->checkedChat(message);
    if (!chat) co_return;
    co_await operThenRemove(this, d->peers.account, *chat, *message.mid,
                            APIService::MsgOper::deleteMessage);
}

QCoro::Task<> ConversationStore::forwardMessage(ChatMessage message, QList<qint64> friendUids,
                                                QList<qint64> groupIds) {
    const std::optional<qint64> chat = d->checkedChat(message);
    if (!chat) co_return;
    // The targets are checked only after the message itself passed.
    if (friendUids.isEmpty() && groupIds.isEmpty()) {
        d->setError(kNoTarget);
        co_return;
    }
    QPointer<ConversationStore> self(this);
    auto request = APIService::forwardMessage(*chat, *message.mid, friendUids, groupIds);
    // failureOf gives nothing on success. An empty text is treated as success as well.
    const QString failure = (co_await failureOf(std::move(request))).value_or(QString());
    if (!self) co_return;
    if (!failure.isEmpty()) d->setError(failure);
}

QCoro::Task<> ConversationStore::mergeForwardSelected(std::optional<qint64> friendUid,
                                                      std::optional<qint64> groupId) {
    // Nothing happens with no chat open or no message selected. The mids come from a set in no
    // fixed order and are sent ascending.
    if (!selectedSession() || d->m_selectedMessageMids.isEmpty()) co_return;
    QList<qint64> mids(d->m_selectedMessageMids.cbegin(), d->m_selectedMessageMids.cend());
    std::sort(mids.begin(), mids.end());
    if (!friendUid && !groupId) {
        d->setError(kNoTarget);
        co_return;
    }
    // The friend goes first; a group given as well is then ignored.
    const bool toFriend = friendUid.has_value();
    const qint64 bizid = toFriend ? *friendUid : *groupId;
    QPointer<ConversationStore> self(this);
    QString failure;
    bool done = false;
    try {
        // The target chat is activated first to get its chat id. mergeForward then receives that
        // id, the friend or group id, and the chat kind as 1 or 2.
        auto opening = toFriend ? APIService::activateChat(bizid, std::nullopt)
                                : APIService::activateChat(std::nullopt, bizid);
        const std::optional<ChatSession> target = co_await std::move(opening);
        if (!target) {
            failure = toFriend ? kNoFriendChat : kNoGroupChat;
        } else {
            auto merging =
                APIService::mergeForward(target->id, bizid, toFriend ? kToFriend : kToGroup, mids);
            co_await std::move(merging);
            done = true;
        }
    } catch (const std::exception& error) {
        // An exception from either await ends up here as its error text.
        failure = errorText(error);
    }
    if (!self) co_return;
    // On failure the multi-select mode and the selection are kept. Only a finished merge closes
    // them.
    if (!done) {
        d->setError(failure);
        co_return;
    }
    setMultiSelectMode(false);
    setSelectedMessageMids({});
}

// --- Favourites ----------------------------------------------------------------------

QCoro::Task<> ConversationStore::collectMessage(ChatMessage message) {
    // Emotions are handed to collectEmotion, which guards with the same in-flight flag.
    if (message.kind() == MessageContentType::emotion) {
        auto collecting = collectEmotion(std::move(message));
        co_await std::move(collecting);
        co_return;
    }
    // One favourite runs at a time: a call made while another is in flight returns silently. Once
    // set, the flag is cleared on every path, except when the store is gone.
    if (d->m_collectInFlight) co_return;
    d->m_collectInFlight = true;
    QString payload;
    try {
        // Building the payload can throw. The flag is then cleared before returning.
        payload = CollectMsgBuilder::buildJSON(message, d->currentNick());
    } catch (const std::exception& error) {
        d->setError(errorText(error));
        d->m_collectInFlight = false;
        co_return;
    }
    QPointer<ConversationStore> self(this);
    auto request = APIService::collectAddMsg(payload);
    const std::optional<QString> failure = co_await failureOf(std::move(request));
    if (!self) co_return;
    if (!failure)
        d->toast(kCollectedToast);
    else
        d->setError(*failure);
    d->m_collectInFlight = false;
}

QCoro::Task<> ConversationStore::collectEmotion(ChatMessage message) {
    if (d->m_collectInFlight) co_return;
    d->m_collectInFlight = true;
    // A missing or empty path fails before any request is made.
    const std::optional<QString> path = message.emotionRelativePath();
    if (!path || path->isEmpty()) {
        d->setError(kNoEmotionPath);
        d->m_collectInFlight = false;
        co_return;
    }
    const auto [width, height] = message.emotionPixelSize();
    QPointer<ConversationStore> self(this);
    auto request = APIService::collectAddEmotion(*path, width, height);
    const std::optional<QString> failure = co_await failureOf(std::move(request));
    if (!self) co_return;
    if (!failure)
        d->toast(kEmotionAddedToast);
    else
        d->setError(*failure);
    d->m_collectInFlight = false;
}

// --- Translation and burn-after-reading ------------------------------------------------

QCoro::Task<> ConversationStore::translateMessage(ChatMessage message) {
    // The translation is stored under message.id(), taken before the await. Empty display text is
    // never sent.
    const QString key = message.id();
    const QString text = message.displayText(d->currentNick());
    if (text.isEmpty()) co_return;
    QPointer<ConversationStore> self(this);
    TranslateService& service =
        d->options.translator ? *d->options.translator : TranslateService::shared();
    std::optional<QString> translated;
    QString failure;
    try {
        translated = co_await service.translate(text, QStringLiteral("auto"), QStringLiteral("zh"));
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    // Either a thrown error or a result of nothing counts as a failure.
    if (!translated) {
        d->setError(failure);
        co_return;
    }
    d->setTranslation(key, *translated);
}

void ConversationStore::ackBurnIfNeeded(const ChatMessage& message) {
    // Only burn messages are acknowledged, and not ones sent by the current user. The sender is
    // uid, or f when uid is missing. With no current uid known, the acknowledgement goes ahead.
    if (!isBurnMessage(message)) return;
    const std::optional<qint64> sender = message.uid ? message.uid : message.f;
    const std::optional<qint64> me = d->currentUid();
    if (me && sender == *me) return;
    if (!message.mid) return;
    // The open chat takes precedence over the message's chatlinkid.
    const std::optional<qint64> chatId =
        d->m_selectedSessionID ? d->m_selectedSessionID : message.chatlinkid;
    if (!chatId) return;
    const qint64 mid = *message.mid;
    const qint64 chat = *chatId;
    // Every call acknowledges once more: the server takes repeats.
    QTimer::singleShot(d->options.timings.burnAckDelay, this, [chat, mid] {
        auto acknowledge = [](qint64 chatlinkid, qint64 messageId) -> QCoro::Task<> {
            try {
                co_await APIService::burnViewAck(chatlinkid, messageId);
            } catch (const std::exception&) {
                // The message burns on the peer's side either way.
            }
        };
        [[maybe_unused]] auto task = acknowledge(chat, mid);
    });
}

} // namespace kivo
