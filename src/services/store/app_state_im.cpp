// The IM connection's events: dispatch by command, and incoming messages
// applied a burst at a time.

#include "services/store/app_state.h"

#include "services/calls/call_controller.h"

#include "services/store/im_log_text.h"
#include "services/store/lists/message_list_model.h"
#include "services/store/lists/session_list_model.h"
#include "settings/local_prefs.h"
#include "util/log.h"

#include <QMetaObject>
#include <QSet>

#include <algorithm>

namespace kivo {

namespace {

// True for just the two notification commands that carry chat messages. flushFrames gathers these
// into bursts and sends every other frame through dispatchFrame one at a time.
bool isIncomingMessage(int rawCmd) {
    return rawCmd == rawValue(IMCommand::friendChatNtf) ||
           rawCmd == rawValue(IMCommand::groupChatNtf);
}

} // namespace

void AppState::imSocketDidConnect(IMSocketClient*) {
    logLine(QStringLiteral("[IM] connected (awaiting handshake)"));
}

void AppState::imSocketDidDisconnect(IMSocketClient*, const QString& error) {
    setWsConnected(false);
    logLine(QStringLiteral("[IM] disconnected ") + error);
}

void AppState::imSocketDidDropFrame(IMSocketClient*, IMCommand command,
                                    const std::optional<QJsonObject>& body) {
    // A dropped history request is caught by its own timeout; a dropped text
    // is marked as not sent.
    if (command == IMCommand::friendChatReq || command == IMCommand::groupChatReq)
        markFrameDropped(command, body);
}

void AppState::imSocket(IMSocketClient*, std::optional<IMCommand> command, int rawCmd,
                        const std::optional<QJsonObject>& body) {
    // Frames of one turn of the event loop are applied together, in order.
    m_pendingFrames.append(PendingFrame{command, rawCmd, body, {}});
    // The frame is not handled inside the socket callback. It waits in m_pendingFrames until the
    // queued flushFrames call runs on a later turn of the event loop.
    scheduleFrameFlush();
}

void AppState::imSocketPage(IMSocketClient*, std::optional<IMCommand> command, int rawCmd,
                            const QByteArray& bodyText) {
    // A history page keeps its raw text and no parsed body. flushFrames tells the two kinds apart
    // by a non-null pageText and hands the page to handleHistoryText.
    m_pendingFrames.append(PendingFrame{command, rawCmd, std::nullopt, bodyText});
    scheduleFrameFlush();
}

void AppState::scheduleFrameFlush() {
    // m_flushScheduled stays set until flushFrames starts. Three frames arriving in one turn
    // therefore queue a single flush, not three.
    if (m_flushScheduled) return;
    m_flushScheduled = true;
    QMetaObject::invokeMethod(this, &AppState::flushFrames, Qt::QueuedConnection);
}

void AppState::flushFrames() {
    // The flag is cleared and the queue swapped out before any handler runs. A frame appended
    // during handling goes into a fresh list and schedules its own flush, so it is neither lost
    // nor seen while this list is being walked.
    m_flushScheduled = false;
    const QList<PendingFrame> frames = std::exchange(m_pendingFrames, {});
    QList<QJsonObject> messages;
    for (const PendingFrame& frame : frames) {
        // Consecutive message frames collect into one burst, and a message frame without a body is
        // dropped. Any other frame first flushes the burst gathered so far, which keeps the
        // received order. For example, msg, msg, handshake, msg gives handleIncomingMessages with
        // two bodies, then the handshake, then a last call with one body.
        if (isIncomingMessage(frame.rawCmd)) {
            if (frame.body) messages.append(*frame.body);
            continue;
        }
        if (!messages.isEmpty()) handleIncomingMessages(std::exchange(messages, {}));
        if (!frame.pageText.isNull())
            handleHistoryText(frame.pageText);
        else
            dispatchFrame(frame.command, frame.rawCmd, frame.body);
    }
    // This handles the burst left over when the queue ended with message frames.
    if (!messages.isEmpty()) handleIncomingMessages(messages);
}

void AppState::dispatchFrame(std::optional<IMCommand> command, int rawCmd,
                             const std::optional<QJsonObject>& body) {
    // A command with no enum value is only logged, with its raw number.
    if (!command) {
        logLine(QStringLiteral("[IM] unhandled cmd=%1 body=%2")
                    .arg(rawCmd)
                    .arg(IMLogText::describe(body)));
        return;
    }
    // Call signalling belongs to the call controller, which logs each notice
    // itself (SDP and candidates masked).
    if (rawCmd >= 800 && rawCmd <= 899) {
        m_calls->handleNotice(*command, body);
        return;
    }
    switch (*command) {
    case IMCommand::handshakeResp:
        handleHandshake();
        return;
    case IMCommand::friendMsgResp:
    case IMCommand::groupMsgResp:
        handleHistory(body);
        return;
    case IMCommand::userOperNtf:
        handleOperNtf(body, false);
        return;
    case IMCommand::groupOperNtf:
        handleOperNtf(body, true);
        return;
    case IMCommand::userSysNtf:
        // A system notice the app lock does not claim triggers a session refresh instead. That
        // covers no body, no code, or any code other than 35, 36 and 37.
        if (!handleAppLockSysNtf(body)) startForcedSessionRefresh();
        return;
    // Known commands without a case are dropped silently, unlike unknown ones, which are logged.
    default:
        return;
    }
}

void AppState::handleHandshake() {
    setWsConnected(true);
    // After each handshake the open chat's history is requested again, with the attempt counter
    // reset to zero.
    if (const auto session = selectedSession()) {
        m_historyAttempt = 0;
        requestHistory(*session);
    }
    // The lock-status sync starts on a later turn of the event loop. The QPointer skips it if
    // AppState is destroyed before then, and the returned task is not awaited.
    QPointer<AppState> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) [[maybe_unused]]
                auto task = self->syncAppLockStatus();
        },
        Qt::QueuedConnection);
}

void AppState::startForcedSessionRefresh() {
    QPointer<AppState> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) [[maybe_unused]]
                auto task = self->refreshSessions(true);
        },
        Qt::QueuedConnection);
}

// Works in two passes: each body updates working copies of the session rows and the open chat's
// message list, then the touched session rows are moved and updated once at the end.
void AppState::handleIncomingMessages(const QList<QJsonObject>& bodies) {
    std::optional<qint64> me;
    // With no current user, me stays empty and no message in the burst counts as own.
    if (m_currentUser) me = m_currentUser->id;

    // The rows as they end after the whole burst, each changed and moved once:
    // the chat of the latest message ends on top.
    QHash<qint64, ChatSession> touched;
    // For example, messages in chats A, B, A get sequence numbers 0, 1 and 2, so A keeps 2 and B
    // keeps 1. Sorting ascending moves B to the top and then A above it, so A ends first and B
    // second.
    QHash<qint64, int> lastArrival; // chat id -> place of its latest message
    int sequence = 0;
    bool missingRow = false;
    bool parsedAny = false;

    for (const QJsonObject& body : bodies) {
        auto parsed = ChatMessage::from(body);
        // Bodies that fail to parse are skipped. If none parse, the session cache is not
        // persisted.
        if (!parsed) continue;
        parsedAny = true;
        if (parsed->isPatPat()) syncPatMidFromIncoming(*parsed);
        MessageRow row = MessageRow::make(std::move(*parsed));
        const ChatMessage& message = row.message;
        const bool own = me && row.senderId == *me && (message.uid || message.f);
        const bool open = message.chatlinkid && m_selectedSessionID == *message.chatlinkid;

        std::optional<ChatSession> session;
        // A chat already changed earlier in this burst is read from touched. A second message then
        // builds on the first one's changes, with unread going 0 to 1 to 2, rather than on the
        // stale list row.
        if (message.chatlinkid) {
            if (auto it = touched.find(*message.chatlinkid); it != touched.end())
                session = *it;
            else
                session = m_sessions->find(*message.chatlinkid);
        }
        if (session) {
            // An empty display text keeps the previous preview.
            if (!row.displayText.isEmpty()) session->msgresume = row.displayText;
            session->sendtime = message.t;
            session->ct = message.ct;
            session->lastmsgid = message.mid;
            // Unread counts grow only for chats that are not open, and an unset count counts as 0.
            if (!open) session->notreadcount = session->notreadcount.value_or(0) + 1;
            touched.insert(session->id, *session);
            lastArrival.insert(session->id, sequence++);
        } else {
            // A message with no chatlinkid, or for a chat without a row, causes one forced refresh
            // after the burst.
            missingRow = true;
        }

        if (open) {
            // The server echoes the user's own message back. That echo replaces the first pending
            // local row that has no mid, has not failed, was sent by the user and matches on text
            // or content. Only that one row is removed, and its sent-frame record is forgotten.
            if (own) {
                for (int i = 0; i < m_messages->count(); ++i) {
                    const MessageRow& local = m_messages->rowAt(i);
                    // A row whose frame was dropped never reached the server.
                    if (local.message.mid || local.sendFailed || local.senderId != *me) continue;
                    const bool same =
                        local.displayText == row.displayText ||
                        (local.message.c && *local.message.c == row.displayText) ||
                        (local.message.c && message.c && *local.message.c == *message.c);
                    if (!same) continue;
                    forgetSentFrame(local.localKey);
                    m_messages->removeAt(i);
                    break;
                }
            }
        }
        // Notification and auto-download happen only for messages from others.
        if (!own) {
            announceIncoming(message, row.displayText, session);
            maybeAutoDownload(message);
        }
        // The row is appended to the open chat unless a row with the same mid is already there. A
        // message without a mid is always appended.
        if (open && (!message.mid || !m_messages->containsMid(*message.mid)))
            m_messages->append(std::move(row));
    }

    QList<qint64> arrival = lastArrival.keys();
    std::sort(arrival.begin(), arrival.end(),
              [&](qint64 a, qint64 b) { return lastArrival.value(a) < lastArrival.value(b); });
    for (const qint64 id : arrival) {
        const int at = m_sessions->rowOf(id);
        // A chat whose row has gone from the list is skipped. The others are moved to the top and
        // then updated from their final copy in touched.
        if (at < 0) continue;
        m_sessions->moveRow(at, 0);
        m_sessions->update(touched.value(id));
    }
    if (missingRow) startForcedSessionRefresh();
    // The cache is written only when at least one body parsed and the keep-history preference is
    // on.
    if (parsedAny && LocalPrefs::keepChatHistory()) persistSessionCache();
}

} // namespace kivo
