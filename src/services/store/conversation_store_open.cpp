// Opening a chat, asking for its history over the IM connection, and
// opening a friend's or a group's chat.

#include "services/store/conversation_store_p.h"

#include "json/json_readers.h"
#include "network/api/api_chat.h"
#include "network/im/im_requests.h"
#include "network/im_socket_client.h"
#include "services/store/account_store.h"
#include "services/store/navigation.h"
#include "services/store/session_store.h"
#include "util/log.h"

#include <QJsonValue>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

namespace kivo {

namespace {

// A history series gives up after this many unanswered requests.
constexpr int kHistoryRetries = 3;

QString decimal(qint64 value) {
    return QString::number(value);
}

QString yesNo(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// What a history request needs of a chat: its id and its kind. The row may
// have left the list since the chat was opened.
ChatSession chatKey(qint64 chatId, bool group) {
    ChatSession session;
    session.id = chatId;
    if (group) session.chatmode = ChatSession::kGroupChatMode;
    return session;
}

// Whether a chat-list row is the one-to-one chat with a user (`group`
// false) or a group's chat (`group` true) with that id.
bool rowMatches(const ChatSession& row, qint64 id, bool group) {
    return row.isGroup() == group && row.bizid == id;
}

} // namespace

void ConversationStore::selectSession(const ChatSession& session) {
    // The selection runs on a later turn of the event loop, so the caller's current work finishes
    // first. The guard drops the selection if the store is destroyed before then.
    QPointer<ConversationStore> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, session] {
            if (self) self->d->selectSessionNow(session);
        },
        Qt::QueuedConnection);
}

void ConversationStore::Private::selectSessionNow(const ChatSession& session) {
    IMSocketClient& im = *peers.im;
    // Reopening the chat that is already shown with messages loaded does nothing. The same id with
    // an empty list goes on, so selecting it again retries a load that produced nothing.
    if (m_selectedSessionID == session.id && !m_messages->isEmpty()) return;
    // The chat open before is told it was left, and only then is the new one entered. No leave is
    // sent when nothing was open or when the id is the same.
    if (m_selectedSessionID && *m_selectedSessionID != session.id)
        sendRequest(im, SessionOperRequest{*m_selectedSessionID, SessionOperRequest::Oper::leave});

    // Kept so that loadOlderHistory can rebuild the chat key from the id and this flag alone,
    // without the row.
    m_selectedIsGroup = session.isGroup();
    set(m_selectedSessionID, std::optional<qint64>(session.id),
        &ConversationStore::selectedSessionIDChanged);
    m_messages->clear();

    // Paging starts over: with no start mid the first request asks for the newest page. The
    // attempt counter goes back to zero, so this chat gets the full retry budget.
    m_historyStartMid.reset();
    set(m_hasMoreHistory, true, &ConversationStore::hasMoreHistoryChanged);
    m_historyAttempt = 0;

    // The composer and selection state belong to the chat being left, so each part is reset.
    // Translations emit a change only when there were any.
    q->setPendingQuote(std::nullopt);
    q->setPendingAtUids({});
    q->setReeditDraft({});
    q->setBurnAfterReadEnabled(false);
    q->setMultiSelectMode(false);
    q->setSelectedMessageMids({});
    if (!m_translations.isEmpty()) {
        m_translations.clear();
        Q_EMIT q->translationsChanged();
    }

    sendRequest(im, SessionOperRequest{session.id, SessionOperRequest::Oper::enter});
    sendRequest(im, ChatItemInfoRequest{session.id});

    // Without a handshake no request is sent. The loading flag stays on, and handshakeCompleted
    // later issues the first request for whichever chat is then selected.
    if (im.handshakeDone()) {
        q->requestHistory(session);
    } else {
        set(m_isLoadingMessages, true, &ConversationStore::isLoadingMessagesChanged);
        toast(QStringLiteral("正在连接消息服务…"));
        logLine(QStringLiteral("[history] defer until handshake session=") + decimal(session.id));
    }

    // The unread badge is zeroed locally at once. The server is told through a read
    // acknowledgement whose failure is ignored.
    SessionListModel* rows = peers.sessions->list();
    if (auto row = rows->find(session.id)) {
        row->notreadcount = 0;
        rows->update(*row);
    }
    sendReadAck(session.id);
}

void ConversationStore::Private::sendReadAck(qint64 chatId) {
    // The coroutine is started and its task is never awaited. Any exception from the request stops
    // inside the lambda.
    auto acknowledge = [](qint64 id) -> QCoro::Task<> {
        try {
            co_await APIService::readAck(id);
        } catch (const std::exception&) {
            // Unread marks catch up with the next acknowledgement.
        }
    };
    [[maybe_unused]] auto task = acknowledge(chatId);
}

void ConversationStore::requestHistory(const ChatSession& session, std::optional<qint64> startMid) {
    d->set(d->m_isLoadingMessages, true, &ConversationStore::isLoadingMessagesChanged);
    // The counter is raised before sending, and its new value is captured for the timeout. Any
    // later request raises it again, which makes older timeouts stale. Example: the first call
    // makes attempt 1, its timeout retries as attempt 2, and so on.
    ++d->m_historyAttempt;
    const HistoryRequest request{session.id, session.isGroup(), startMid};
    logLine(QStringLiteral("[history] request cmd=%1 chatlinkid=%2 group=%3 attempt=%4 "
                           "handshake=%5")
                .arg(rawValue(request.command()))
                .arg(session.id)
                .arg(yesNo(request.group))
                .arg(d->m_historyAttempt)
                .arg(yesNo(d->peers.im->handshakeDone())));
    sendRequest(*d->peers.im, request);

    const int snapshot = d->m_historyAttempt;
    const qint64 chatId = session.id;
    const bool group = request.group;
    Private* p = d.get();
    // The timer's context is the store, so it does not fire once the store is gone. Private is
    // captured as a raw pointer because the store owns it through d.
    QTimer::singleShot(d->options.timings.historyTimeout, this,
                       [p, chatId, group, startMid, snapshot] {
                           p->onHistoryTimeout(chatId, group, startMid, snapshot);
                       });
}

void ConversationStore::Private::onHistoryTimeout(qint64 chatId, bool group,
                                                  std::optional<qint64> startMid,
                                                  int attemptSnapshot) {
    // A timeout is ignored when loading has already ended, when another chat is open, or when a
    // newer request replaced this one.
    if (!m_isLoadingMessages) return;
    if (m_selectedSessionID != chatId) return;
    if (m_historyAttempt != attemptSnapshot) return;
    // The same snapshot is kept, so the check repeats until the page is applied or a newer request
    // supersedes it.
    if (m_historyPagesIssued > m_historyPagesApplied) {
        // A page has arrived and is still being read on the pool: asking again
        // would only fetch it twice. Look again once it had time to land.
        QTimer::singleShot(options.timings.historyTimeout, q,
                           [this, chatId, group, startMid, attemptSnapshot] {
                               onHistoryTimeout(chatId, group, startMid, attemptSnapshot);
                           });
        return;
    }
    // No retry is sent without a handshake. Loading ends here, and handshakeCompleted restarts the
    // history with a fresh counter.
    if (!peers.im->handshakeDone()) {
        set(m_isLoadingMessages, false, &ConversationStore::isLoadingMessagesChanged);
        toast(QStringLiteral("消息服务连接中，稍后自动同步"));
        logLine(QStringLiteral("[history] wait handshake session=") + decimal(chatId));
        return;
    }
    // Snapshots 1 to 3 retry. The retry from snapshot 3 is attempt 4, and when that one times out
    // its snapshot 4 ends the series, so four requests are sent in all.
    if (attemptSnapshot > kHistoryRetries) {
        set(m_isLoadingMessages, false, &ConversationStore::isLoadingMessagesChanged);
        logLine(QStringLiteral("[history] give up session=") + decimal(chatId));
        toast(QStringLiteral("历史消息加载超时，可下拉或重新进入会话"));
        return;
    }
    logLine(QStringLiteral("[history] timeout, retry session=") + decimal(chatId));
    // The retry keeps the same startMid, so a request for an older page asks again for that same
    // page.
    q->requestHistory(chatKey(chatId, group), startMid);
}

void ConversationStore::loadOlderHistory() {
    // Nothing happens with no chat open, when no older page is left, or while a request is
    // pending, so repeated scrolling cannot stack requests. m_historyStartMid is the paging
    // cursor.
    if (!d->m_selectedSessionID || !d->m_hasMoreHistory || d->m_isLoadingMessages) return;
    requestHistory(chatKey(*d->m_selectedSessionID, d->m_selectedIsGroup), d->m_historyStartMid);
}

void ConversationStore::handshakeCompleted() {
    if (const auto session = selectedSession()) {
        // Issues the request that selectSessionNow deferred, with a restarted retry budget. With
        // no chat selected nothing is requested.
        d->m_historyAttempt = 0;
        requestHistory(*session);
    }
}

// --- Opening a contact's chat and a notified chat ----------------------------------------

void ConversationStore::openFriendChat(const Friend& friendRow) {
    // The chat tab is shown before the asynchronous open, even if no chat is found in the end.
    d->peers.navigation->setSelectedTab(Navigation::Tab::chat);
    [[maybe_unused]] auto task = d->openChatWith(friendRow.uid, std::nullopt);
}

void ConversationStore::openGroupChat(const GroupItem& group) {
    d->peers.navigation->setSelectedTab(Navigation::Tab::chat);
    [[maybe_unused]] auto task = d->openChatWith(std::nullopt, group.groupid);
}

QCoro::Task<> ConversationStore::Private::openChatWith(std::optional<qint64> touid,
                                                       std::optional<qint64> groupid) {
    // The coroutine can outlive the store, so self is checked after every await.
    QPointer<ConversationStore> self(q);
    std::optional<ChatSession> activated;
    try {
        activated = co_await APIService::activateChat(touid, groupid);
    } catch (const std::exception&) {
        // An existing row still opens below; the failure is not shown.
    }
    if (!self) co_return;
    // On success the chat list is reloaded first, so that the activated row is present before it
    // is selected.
    if (activated) {
        co_await peers.sessions->refreshSessions(true);
        if (!self) co_return;
        q->selectSession(*activated);
        co_return;
    }
    // This is the fallback after a failed activation: it scans the current list for the matching
    // row. With no match, nothing opens and nothing is shown.
    const bool group = groupid.has_value();
    const qint64 id = group ? *groupid : touid.value_or(0);
    const SessionListModel* rows = peers.sessions->list();
    for (int i = 0; i < rows->count(); ++i) {
        if (!rowMatches(rows->at(i), id, group)) continue;
        q->selectSession(rows->at(i));
        co_return;
    }
}

void ConversationStore::openSessionFromNotify(const QVariant& chatlinkid) {
    if (!chatlinkid.isValid() || chatlinkid.isNull()) return;
    // The variant is turned into text and read by wholeNumber, so numbers and numeric strings both
    // work. An invalid variant, a null one, or one that cannot be read is dropped.
    const std::optional<qint64> id = wholeNumber(QJsonValue(chatlinkid.toString()));
    if (!id) return;
    d->peers.navigation->setSelectedTab(Navigation::Tab::chat);
    // A row already in the list opens at once. Otherwise the list is reloaded and the row is
    // looked up again, and if it is still missing nothing opens.
    if (const auto row = d->peers.sessions->list()->find(*id)) {
        selectSession(*row);
        return;
    }
    auto reloadThenOpen = [](QPointer<ConversationStore> self, qint64 chatId) -> QCoro::Task<> {
        co_await self->d->peers.sessions->refreshSessions(true);
        if (!self) co_return;
        if (const auto row = self->d->peers.sessions->list()->find(chatId))
            self->selectSession(*row);
    };
    [[maybe_unused]] auto task = reloadThenOpen(QPointer<ConversationStore>(this), *id);
}

} // namespace kivo
