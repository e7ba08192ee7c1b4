// Opening a chat and asking for its history over the IM connection.

#include "services/store/app_state.h"

#include "network/api_client.h"
#include "services/store/lists/message_list_model.h"
#include "services/store/lists/session_list_model.h"
#include "util/log.h"

#include <QMetaObject>
#include <QTimer>

namespace kivo {

namespace {

// HTTP path for read acknowledgements; everything else in this file goes over the IM connection.
constexpr auto kReadAckPath = "/chat/readAck";
// A history series gives up after this many unanswered requests.
constexpr int kHistoryRetries = 3;

// Ids go into IM bodies as decimal text.
QString decimal(qint64 value) {
    return QString::number(value);
}

// Body of a sessionOperReq. selectSessionNow sends oper "2" for the chat being left and "1" for
// the chat being opened.
QJsonObject sessionOperBody(qint64 chatId, const char* oper) {
    return QJsonObject{{QStringLiteral("chatlinkid"), decimal(chatId)},
                       {QStringLiteral("oper"), QString::fromLatin1(oper)}};
}

QString yesNo(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// What a history request needs of a chat: its id and its kind. The row may
// have left the list since the chat was opened.
ChatSession chatKey(qint64 chatId, bool group) {
    // Only the id is set, plus chatmode 2 for a group; every other field keeps its default.
    ChatSession session;
    session.id = chatId;
    if (group) session.chatmode = 2;
    return session;
}

} // namespace

// Selection runs on the next turn of the event loop. The session is copied into the lambda, and
// the QPointer drops the call if the AppState is gone by then.
void AppState::selectSession(const ChatSession& session) {
    QPointer<AppState> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, session] {
            if (self) self->selectSessionNow(session);
        },
        Qt::QueuedConnection);
}

void AppState::selectSessionNow(const ChatSession& session) {
    // Re-selecting the open chat does nothing once its messages are loaded; with an empty list it
    // reloads.
    if (m_selectedSessionID == session.id && !m_messages->isEmpty()) return;
    // The server is told about the chat being left before the selection moves.
    if (m_selectedSessionID && *m_selectedSessionID != session.id)
        m_im->send(IMCommand::sessionOperReq, sessionOperBody(*m_selectedSessionID, "2"));

    // The group flag is kept so loadOlderHistory can rebuild the request key from the id alone.
    m_selectedIsGroup = session.isGroup();
    setSelectedSessionID(session.id);
    m_messages->clear();

    // A new chat starts with no history cursor and attempt 0, so its first request is attempt 1.
    m_historyStartMid.reset();
    setHasMoreHistory(true);
    m_historyAttempt = 0;

    setPendingQuote(std::nullopt);
    setPendingAtUids({});
    setReeditDraft({});
    setBurnAfterReadEnabled(false);
    setMultiSelectMode(false);
    setSelectedMessageMids({});
    if (!m_translations.isEmpty()) {
        m_translations.clear();
        Q_EMIT translationsChanged();
    }

    m_im->send(IMCommand::sessionOperReq, sessionOperBody(session.id, "1"));
    m_im->send(IMCommand::chatItemInfoReq,
               QJsonObject{{QStringLiteral("chatlinkid"), decimal(session.id)}});

    // Before the handshake no history is requested here; the loading state and a toast are shown
    // instead.
    if (m_im->handshakeDone()) {
        requestHistory(session);
    } else {
        setLoadingMessages(true);
        showToast(QStringLiteral("正在连接消息服务…"));
        logLine(QStringLiteral("[history] defer until handshake session=") + decimal(session.id));
    }

    // The unread count is cleared in the local row and acknowledged to the server.
    if (auto row = m_sessions->find(session.id)) {
        row->notreadcount = 0;
        m_sessions->update(*row);
    }
    sendReadAck(session.id);
}

// Fire and forget: the task is discarded, and the lambda takes only the id, not this, so nothing
// refers to the AppState after the call.
void AppState::sendReadAck(qint64 chatId) {
    auto acknowledge = [](qint64 id) -> QCoro::Task<> {
        try {
            const APIParams params{{QStringLiteral("chatlinkid"), id}};
            auto request = APIClient::shared().postJSON<EmptyData>(
                QString::fromLatin1(kReadAckPath), params, PathSuffix::none);
            co_await std::move(request);
        } catch (const std::exception&) {
            // Unread marks catch up with the next acknowledgement.
        }
    };
    [[maybe_unused]] auto task = acknowledge(chatId);
}

// Each request increments the attempt counter and arms a timeout that carries that attempt's
// number. A later request or a switch to another chat turns the earlier timeout into a no-op.
void AppState::requestHistory(const ChatSession& session, std::optional<qint64> startMid) {
    setLoadingMessages(true);
    ++m_historyAttempt;
    QJsonObject body{{QStringLiteral("chatlinkid"), decimal(session.id)}};
    if (startMid) body.insert(QStringLiteral("startmid"), decimal(*startMid));
    const bool group = session.isGroup();
    const IMCommand command = group ? IMCommand::groupMsgReq : IMCommand::friendMsgReq;
    logLine(QStringLiteral("[history] request cmd=%1 chatlinkid=%2 group=%3 attempt=%4 "
                           "handshake=%5")
                .arg(rawValue(command))
                .arg(session.id)
                .arg(yesNo(group))
                .arg(m_historyAttempt)
                .arg(yesNo(m_im->handshakeDone())));
    m_im->send(command, body);

    // Worked case: timeouts of attempts 1, 2 and 3 each send a retry; the timeout of attempt 4
    // gives up, so four requests go out in all. Only selectSessionNow sets the counter back to 0.
    const int snapshot = m_historyAttempt;
    const qint64 chatId = session.id;
    QTimer::singleShot(m_options.timings.historyTimeout, this,
                       [this, chatId, group, startMid, snapshot] {
                           onHistoryTimeout(chatId, group, startMid, snapshot);
                       });
}

void AppState::onHistoryTimeout(qint64 chatId, bool group, std::optional<qint64> startMid,
                                int attemptSnapshot) {
    // The timeout does nothing when loading is already off, another chat is selected, or a newer
    // attempt has replaced this one.
    if (!m_isLoadingMessages) return;
    if (m_selectedSessionID != chatId) return;
    if (m_historyAttempt != attemptSnapshot) return;
    // Without a handshake it stops instead of retrying; the loading state is cleared.
    if (!m_im->handshakeDone()) {
        setLoadingMessages(false);
        showToast(QStringLiteral("消息服务连接中，稍后自动同步"));
        logLine(QStringLiteral("[history] wait handshake session=") + decimal(chatId));
        return;
    }
    if (attemptSnapshot > kHistoryRetries) {
        setLoadingMessages(false);
        logLine(QStringLiteral("[history] give up session=") + decimal(chatId));
        showToast(QStringLiteral("历史消息加载超时，可下拉或重新进入会话"));
        return;
    }
    logLine(QStringLiteral("[history] timeout, retry session=") + decimal(chatId));
    requestHistory(chatKey(chatId, group), startMid);
}

// Asks for the page before m_historyStartMid. Nothing happens with no chat selected, no more
// history, or a load already running.
void AppState::loadOlderHistory() {
    if (!m_selectedSessionID || !m_hasMoreHistory || m_isLoadingMessages) return;
    requestHistory(chatKey(*m_selectedSessionID, m_selectedIsGroup), m_historyStartMid);
}

} // namespace kivo
