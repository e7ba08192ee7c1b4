// Recalling, deleting and forwarding messages of the open chat, and the
// multi-select mode that merge-forwarding works on.

#include "services/store/app_state.h"

#include "models/chat/message_content_type.h"
#include "network/api/api_chat.h"
#include "network/api/api_chat_extras.h"
#include "network/api_request.h"
#include "services/store/failure_of.h"
#include "services/store/lists/message_list_model.h"
#include "util/api_error.h"
#include "util/text_util.h"

#include <algorithm>

namespace kivo {

namespace {

// Each operation first finds its chat through operationChatId and checkedChat, which reject a
// message with no mid, or with a missing or zero chat, by setting the store's error text. Recall
// and delete then go through operThenRemove, which drops the row only after the server accepts.
// Forwarding posts the chat, the target ids and the mid, with a path-suffix fallback. Multi-select
// keeps the mids that mergeForwardSelected sends, in ascending order, to one friend or group chat.
// Each coroutine keeps a QPointer to the store and returns after an await if the store was
// destroyed.
const QString kNoMessageId = QStringLiteral("消息ID为空");
const QString kNoChatId = QStringLiteral("会话id参数为空");
const QString kNoTarget = QStringLiteral("请选择转发目标");
const QString kNoFriendChat = QStringLiteral("无法打开目标会话");
const QString kNoGroupChat = QStringLiteral("无法打开目标群");
const QString kForwardPath = QStringLiteral("/chat/msgForward");

// Text, or a kind this client does not know: its text is offered back.
bool qualifiesForReedit(const ChatMessage& message) {
    // A missing content type counts as text, as do type 1 and any type messageContentType cannot
    // map. A type the client maps, other than 1, does not qualify.
    return !message.ct || *message.ct == 1 || !messageContentType(message.ct);
}

// The chat an operation on one message goes to; nothing, with the reason
// shown, when the message has no id or no chat.
std::optional<qint64> checkedChat(AppState* state, const ChatMessage& message,
                                  std::optional<qint64> chat) {
    // The mid is checked first, so a message lacking both a mid and a chat reports only
    // kNoMessageId.
    if (!message.mid) {
        state->setErrorMessage(kNoMessageId);
        return std::nullopt;
    }
    // The empty chat is still returned, so every caller must test the result before dereferencing
    // it.
    if (!chat) state->setErrorMessage(kNoChatId);
    return chat;
}

// Asks the server to recall or delete a message of the open chat, then takes
// it out of the list; a refusal is shown instead and the message stays.
QCoro::Task<> operThenRemove(AppState* state, qint64 chat, qint64 mid, APIService::MsgOper oper) {
    // The guard is taken before the await because the store may be destroyed while the request
    // runs.
    QPointer<AppState> self(state);
    auto request = APIService::msgOper(chat, mid, oper);
    // failureOf yields nothing on success and the error text otherwise, so an empty result means
    // the server accepted.
    const std::optional<QString> failure = co_await failureOf(std::move(request));
    if (!self) co_return;
    if (!failure)
        self->messages()->removeMid(mid);
    else
        self->setErrorMessage(*failure);
}

} // namespace

std::optional<qint64> AppState::operationChatId(const ChatMessage& message) const {
    // The open session wins over the message's own chatlinkid. A chat of 0 counts as none, so an
    // open session id of 0 gives nullopt even when the message carries a chatlinkid.
    const std::optional<qint64> chat =
        m_selectedSessionID ? m_selectedSessionID : message.chatlinkid;
    if (!chat || *chat == 0) return std::nullopt;
    return chat;
}

QCoro::Task<> AppState::withdrawMessage(ChatMessage message) {
    const std::optional<qint64> chat = checkedChat(this, message, operationChatId(message));
    if (!chat) co_return;
    // The draft is set before the request is sent, so it stays even if the server refuses the
    // recall. Empty text and text starting with '[' are not offered.
    if (qualifiesForReedit(message)) {
        const QString text = message.displayText();
        if (!text.isEmpty() && !text.startsWith(u'[')) setReeditDraft(text);
    }
    co_await operThenRemove(this, *chat, *message.mid, APIService::MsgOper::recall);
}

QCoro::Task<> AppState::deleteMessage(ChatMessage message) {
    const std::optional<qint64> chat = checkedChat(this, message, operationChatId(message));
    if (!chat) co_return;
    co_await operThenRemove(this, *chat, *message.mid, APIService::MsgOper::deleteMessage);
}

QCoro::Task<> AppState::forwardMessage(ChatMessage message, QList<qint64> friendUids,
                                       QList<qint64> groupIds) {
    const std::optional<qint64> chat = checkedChat(this, message, operationChatId(message));
    if (!chat) co_return;
    if (friendUids.isEmpty() && groupIds.isEmpty()) {
        setErrorMessage(kNoTarget);
        co_return;
    }
    // The target lists go as joined id strings, and only this one mid is sent. An empty side is
    // still sent, as the join of an empty list.
    const APIParams body{{QStringLiteral("chatlinkid"), QString::number(*chat)},
                         {QStringLiteral("uids"), joinIds(friendUids)},
                         {QStringLiteral("groupids"), joinIds(groupIds)},
                         {QStringLiteral("mids"), QString::number(*message.mid)}};
    QPointer<AppState> self(this);
    // The lambda captures the body by value, so each suffix that suffixFallback tries posts the
    // same fields.
    auto request = api::suffixFallback([body](PathSuffix suffix) {
        return APIClient::shared().postJSON<EmptyData>(kForwardPath, body, suffix);
    });
    // A missing failure becomes an empty string and only a non-empty one is shown. Success changes
    // nothing locally.
    const QString failure = (co_await failureOf(std::move(request))).value_or(QString());
    if (!self) co_return;
    if (!failure.isEmpty()) setErrorMessage(failure);
}

void AppState::toggleMultiSelect() {
    setMultiSelectMode(!m_multiSelectMode);
    // Leaving the mode empties the selection, so the next time the mode is entered it starts with
    // no mids.
    if (!m_multiSelectMode) setSelectedMessageMids({});
}

QCoro::Task<> AppState::mergeForwardSelected(std::optional<qint64> friendUid,
                                             std::optional<qint64> groupId) {
    // Without an open session or any selected mid, the call returns without setting an error.
    if (!selectedSession() || m_selectedMessageMids.isEmpty()) co_return;
    QList<qint64> mids(m_selectedMessageMids.cbegin(), m_selectedMessageMids.cend());
    // The mids go out ascending, e.g. a selection of 42, 7 and 19 is sent as 7, 19, 42.
    std::sort(mids.begin(), mids.end());
    // With no target the error is set, but the mode and the selection stay.
    if (!friendUid && !groupId) {
        setErrorMessage(kNoTarget);
        co_return;
    }
    // The friend goes first; a group given as well is then ignored.
    const bool toFriend = friendUid.has_value();
    const qint64 bizid = toFriend ? *friendUid : *groupId;
    QPointer<AppState> self(this);
    QString failure;
    bool done = false;
    try {
        // activateChat takes the friend uid in its first slot and the group id in its second. The
        // other slot stays empty.
        auto opening = toFriend ? APIService::activateChat(bizid, std::nullopt)
                                : APIService::activateChat(std::nullopt, bizid);
        const std::optional<ChatSession> target = co_await std::move(opening);
        if (!target) {
            failure = toFriend ? kNoFriendChat : kNoGroupChat;
        } else {
            // The merge goes to the opened chat's id, with bizid and a kind of 1 for a friend or 2
            // for a group.
            auto merging = APIService::mergeForward(target->id, bizid, toFriend ? 1 : 2, mids);
            co_await std::move(merging);
            // done becomes true only when the merge returns without throwing. Any exception leaves
            // it false, with its text in failure.
            done = true;
        }
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    // On failure the mode and the selection stay, so the same messages can be sent again.
    if (!done) {
        setErrorMessage(failure);
        co_return;
    }
    setMultiSelectMode(false);
    setSelectedMessageMids({});
}

} // namespace kivo
