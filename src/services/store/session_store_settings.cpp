// The chat-information sheet's operations on a chat: pin, mute, fold, message
// reminder, clearing and reporting.

#include "services/store/session_store_p.h"

#include "network/api/api_chat.h"
#include "services/store/account_store.h"
#include "services/store/failure_of.h"
#include "services/store/session_order.h"
#include "settings/local_prefs.h"
#include "util/log.h"

#include <QPointer>

namespace kivo {

// Pinning is applied locally only after the server accepts it. On failure the error is shown and
// the rows stay as they were.
QCoro::Task<> SessionStore::setSessionPinned(qint64 chatId, bool pinned) {
    QPointer<SessionStore> self(this);
    auto call = APIService::chatOper(chatId, pinned ? APIService::ChatOper::pin
                                                    : APIService::ChatOper::unpin);
    const std::optional<QString> failure = co_await failureOf(std::move(call));
    // The store may be destroyed while the request runs. Past this check no member is touched
    // unless it still exists.
    if (!self) co_return;
    if (failure) {
        d->account->setErrorMessage(*failure);
        co_return;
    }
    if (auto row = d->m_sessions->find(chatId)) {
        // 2 marks a row unpinned, because before treats only topflag 1 as pinned.
        row->topflag = pinned ? 1 : 2;
        d->m_sessions->update(*row);
        // The list is sorted again because the pin state is the order's first key. The stable sort
        // leaves otherwise equal rows where they were.
        d->m_sessions->stableSort(SessionOrder::before);
    }
    d->account->showToast(pinned ? QStringLiteral("已置顶") : QStringLiteral("已取消置顶"));
}

QCoro::Task<> SessionStore::setSessionMuted(ChatSession session, bool mute) {
    // Without bizid there is no friend or group id to send, so no request is made.
    if (!session.bizid) {
        d->account->setErrorMessage(QStringLiteral("无法设置免打扰"));
        co_return;
    }
    QPointer<SessionStore> self(this);
    auto call = session.isGroup() ? APIService::modifyGroupPush(*session.bizid, mute)
                                  : APIService::modifyFriendPush(*session.bizid, mute);
    const std::optional<QString> failure = co_await failureOf(std::move(call));
    if (!self) co_return;
    if (failure) {
        d->account->setErrorMessage(*failure);
        co_return;
    }
    // The row is looked up by the chat id, not by bizid. In msgfreeflag, 1 means muted and 2 means
    // heard.
    if (auto row = d->m_sessions->find(session.id)) {
        row->msgfreeflag = mute ? 1 : 2;
        d->m_sessions->update(*row);
    }
    if (!mute) {
        // A chat that is heard again is no longer tucked away.
        QSet<qint64> folded = LocalPrefs::foldedChatIds();
        // The set is rewritten and the signal sent even when the chat was not folded.
        folded.remove(session.id);
        LocalPrefs::setFoldedChatIds(folded);
        Q_EMIT foldedChatIdsChanged();
    }
    d->account->showToast(mute ? QStringLiteral("已开启免打扰") : QStringLiteral("已关闭免打扰"));
}

void SessionStore::setSessionFolded(qint64 chatId, bool folded) {
    // Folding is a device preference only. No server call is made, so there is no failure to
    // report.
    LocalPrefs::setChatFolded(chatId, folded);
    Q_EMIT foldedChatIdsChanged();
    d->account->showToast(folded ? QStringLiteral("已折叠该聊天") : QStringLiteral("已取消折叠"));
}

QCoro::Task<> SessionStore::setSessionRemind(qint64 chatId, bool on) {
    QPointer<SessionStore> self(this);
    auto call = APIService::modifySessionSetting(chatId, on);
    const std::optional<QString> failure = co_await failureOf(std::move(call));
    if (!self) co_return;
    if (failure) {
        d->account->setErrorMessage(*failure);
        co_return;
    }
    d->account->showToast(on ? QStringLiteral("已开启消息提醒") : QStringLiteral("已关闭消息提醒"));
}

// An error is logged, not shown, and gives nullopt.
QCoro::Task<std::optional<bool>> SessionStore::sessionRemindOn(qint64 chatId) {
    try {
        const APIService::SessionSetting setting = co_await APIService::sessionSetting(chatId);
        co_return setting.remindOn;
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[chat] reminder setting unread: ") + errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<> SessionStore::clearChatHistory(qint64 sessionId) {
    QPointer<SessionStore> self(this);
    auto call = APIService::chatOper(sessionId, APIService::ChatOper::clearHistory);
    const std::optional<QString> failure = co_await failureOf(std::move(call));
    if (!self) co_return;
    if (failure) {
        d->account->setErrorMessage(*failure);
        co_return;
    }
    // The signal goes out before the row changes, and also when the list holds no row for the
    // chat.
    Q_EMIT chatHistoryCleared(sessionId);
    if (auto row = d->m_sessions->find(sessionId)) {
        // The preview and unread count are emptied. The send time stays, so the row keeps its
        // place in the order.
        row->msgresume = QString();
        row->notreadcount = 0;
        d->m_sessions->update(*row);
    }
    // Pin and mute changes above schedule no cache write of their own. This one does.
    if (LocalPrefs::keepChatHistory()) persistCache();
    d->account->showToast(QStringLiteral("聊天记录已清空"));
}

// A report changes nothing locally; only its outcome is shown.
QCoro::Task<> SessionStore::reportSession(qint64 chatId) {
    QPointer<SessionStore> self(this);
    auto call = APIService::chatOper(chatId, APIService::ChatOper::report);
    const std::optional<QString> failure = co_await failureOf(std::move(call));
    if (!self) co_return;
    if (failure) {
        d->account->setErrorMessage(*failure);
        co_return;
    }
    d->account->showToast(QStringLiteral("已提交投诉"));
}

} // namespace kivo
