// The chat-information sheet's operations: pin, mute, fold, message reminder,
// clearing and reporting a chat, and a friend's remark name.

#include "services/store/app_state.h"

#include "network/api/api_chat.h"
#include "services/store/failure_of.h"
#include "services/store/lists/friend_list_model.h"
#include "services/store/lists/message_list_model.h"
#include "services/store/lists/session_list_model.h"
#include "services/store/session_order.h"
#include "settings/local_prefs.h"

namespace kivo {

// Read from local prefs on each call; nothing is cached here.
QSet<qint64> AppState::foldedChatIds() const {
    return LocalPrefs::foldedChatIds();
}

// The local row changes only after the server accepts. topflag is 1 for pinned and 2 otherwise;
// the stable sort moves the row and keeps the other rows in their relative order.
QCoro::Task<> AppState::setSessionPinned(qint64 chatId, bool pinned) {
    QPointer<AppState> self(this);
    auto call = APIService::chatOper(chatId, pinned ? APIService::ChatOper::pin
                                                    : APIService::ChatOper::unpin);
    const std::optional<QString> failure = co_await failureOf(std::move(call));
    if (!self) co_return;
    if (failure) {
        setErrorMessage(*failure);
        co_return;
    }
    if (auto row = m_sessions->find(chatId)) {
        row->topflag = pinned ? 1 : 2;
        m_sessions->update(*row);
        m_sessions->stableSort(SessionOrder::before);
    }
    showToast(pinned ? QStringLiteral("已置顶") : QStringLiteral("已取消置顶"));
}

QCoro::Task<> AppState::setSessionMuted(ChatSession session, bool mute) {
    // Both push endpoints take bizid, the friend's or group's id; a row without it cannot be muted
    // or unmuted.
    if (!session.bizid) {
        setErrorMessage(QStringLiteral("无法设置免打扰"));
        co_return;
    }
    QPointer<AppState> self(this);
    auto call = session.isGroup() ? APIService::modifyGroupPush(*session.bizid, mute)
                                  : APIService::modifyFriendPush(*session.bizid, mute);
    const std::optional<QString> failure = co_await failureOf(std::move(call));
    if (!self) co_return;
    if (failure) {
        setErrorMessage(*failure);
        co_return;
    }
    if (auto row = m_sessions->find(session.id)) {
        // msgfreeflag is 1 for muted and 2 for heard, written only after the server accepts.
        row->msgfreeflag = mute ? 1 : 2;
        m_sessions->update(*row);
    }
    // Unmuting removes the chat from the folded set; the signal is emitted even when the chat was
    // not folded.
    if (!mute) {
        // A chat that is heard again is no longer tucked away.
        QSet<qint64> folded = LocalPrefs::foldedChatIds();
        folded.remove(session.id);
        LocalPrefs::setFoldedChatIds(folded);
        Q_EMIT foldedChatIdsChanged();
    }
    showToast(mute ? QStringLiteral("已开启免打扰") : QStringLiteral("已关闭免打扰"));
}

// Local only: there is no server call, so it cannot fail, and the toast always shows.
void AppState::setSessionFolded(qint64 chatId, bool folded) {
    LocalPrefs::setChatFolded(chatId, folded);
    Q_EMIT foldedChatIdsChanged();
    showToast(folded ? QStringLiteral("已折叠该聊天") : QStringLiteral("已取消折叠"));
}

// Server-side only; no local row changes.
QCoro::Task<> AppState::setSessionRemind(qint64 chatId, bool on) {
    QPointer<AppState> self(this);
    auto call = APIService::modifySessionSetting(chatId, on);
    const std::optional<QString> failure = co_await failureOf(std::move(call));
    if (!self) co_return;
    if (failure) {
        setErrorMessage(*failure);
        co_return;
    }
    showToast(on ? QStringLiteral("已开启消息提醒") : QStringLiteral("已关闭消息提醒"));
}

// The message list is cleared only if this chat is open. The row's preview and unread count are
// cleared too, and the cache is rewritten when history is kept.
QCoro::Task<> AppState::clearChatHistory(qint64 sessionId) {
    QPointer<AppState> self(this);
    auto call = APIService::chatOper(sessionId, APIService::ChatOper::clearHistory);
    const std::optional<QString> failure = co_await failureOf(std::move(call));
    if (!self) co_return;
    if (failure) {
        setErrorMessage(*failure);
        co_return;
    }
    if (m_selectedSessionID == sessionId) m_messages->clear();
    if (auto row = m_sessions->find(sessionId)) {
        row->msgresume = QString();
        row->notreadcount = 0;
        m_sessions->update(*row);
    }
    if (LocalPrefs::keepChatHistory()) persistSessionCache();
    showToast(QStringLiteral("聊天记录已清空"));
}

QCoro::Task<> AppState::reportSession(qint64 chatId) {
    QPointer<AppState> self(this);
    auto call = APIService::chatOper(chatId, APIService::ChatOper::report);
    const std::optional<QString> failure = co_await failureOf(std::move(call));
    if (!self) co_return;
    if (failure) {
        setErrorMessage(*failure);
        co_return;
    }
    showToast(QStringLiteral("已提交投诉"));
}

// An empty remark clears the friend row's remarkname, but the chat row is renamed only for a
// non-empty remark, so clearing leaves the chat's title as it was.
QCoro::Task<> AppState::updateFriendRemark(qint64 uid, QString remark) {
    QPointer<AppState> self(this);
    auto call = APIService::modifyFriendRemark(uid, remark);
    const std::optional<QString> failure = co_await failureOf(std::move(call));
    if (!self) co_return;
    if (failure) {
        setErrorMessage(*failure);
        co_return;
    }
    if (auto friendRow = m_friends->find(uid)) {
        friendRow->remarkname = remark.isEmpty() ? std::nullopt : std::optional<QString>(remark);
        m_friends->update(*friendRow);
    }
    if (!remark.isEmpty()) {
        // Only the one-to-one chat: a group's id may happen to equal a uid.
        for (int i = 0; i < m_sessions->count(); ++i) {
            const ChatSession& row = m_sessions->at(i);
            if (row.isGroup() || row.bizid != uid) continue;
            ChatSession renamed = row;
            renamed.name = remark;
            m_sessions->update(renamed);
            break;
        }
    }
    showToast(QStringLiteral("备注已更新"));
}

} // namespace kivo
