// Sending a typed text: the duplicate guard, the row shown at once, the IM
// body, and what happens when the connection drops the frame.

#include "services/store/app_state.h"

#include "crypto/p2p_sm_crypto.h"
#include "services/store/lists/message_list_model.h"
#include "util/log.h"
#include "util/text_util.h"

#include <QJsonValue>
#include <QStringList>

namespace kivo {

namespace {

// A second press of the same text within this time is an accident.
constexpr qint64 kDuplicateWindowMs = 900;
// Frames waiting for their server copy; older entries are forgotten, and a
// drop reported for them finds no row to mark.
constexpr qsizetype kMaxTrackedFrames = 500;

const QString kHandshakePendingToast = QStringLiteral("消息服务连接中，发出后将自动送达");
const QString kDroppedToast = QStringLiteral("消息未发出，请检查网络连接后重新发送");
const QString kBurnMark = QStringLiteral(R"({"burn":1})");

// Builds one key from the chat id, the text, the quoted message id and the mentioned uids. For
// example, chat 7, text "hi", quoted mid "42" and uids 3 and 5 give "7|hi|42|[3, 5]". A quote
// without an id leaves its field empty.
QString fingerprint(qint64 chatId, const QString& text, const std::optional<QuotePayload>& quote,
                    const QList<qint64>& atUids) {
    QStringList ids;
    ids.reserve(atUids.size());
    for (const qint64 uid : atUids)
        ids << QString::number(uid);
    const QString mid = quote ? quote->mid.value_or(QString()) : QString();
    return QString::number(chatId) + u'|' + text + u'|' + mid + QStringLiteral("|[") +
           ids.join(QStringLiteral(", ")) + u']';
}

bool isGroupChat(const ChatSession& session) {
    // Only chatmode 2 counts as a group; every other value is sent as a one-to-one chat.
    return session.chatmode == 2;
}

} // namespace

// Takes the author fields from the current user when there is one. The timestamp is the current
// time, in UTC, in ISO form.
MessageRow AppState::makeLocalRow(const ChatSession& session) const {
    ChatMessage message;
    message.chatlinkid = session.id;
    if (m_currentUser) {
        message.uid = m_currentUser->id;
        message.nick = m_currentUser->displayName();
        message.avatar = m_currentUser->avatar;
    }
    message.t = now().toUTC().toString(Qt::ISODate);
    MessageRow row;
    row.message = std::move(message);
    return row;
}

void AppState::appendLocalRow(MessageRow row) {
    const qint64 key = row.localKey;
    // MessageRow::make rebuilds the row from its message alone. The local key is carried across by
    // hand so that a later drop can find this row.
    MessageRow made = MessageRow::make(std::move(row.message));
    made.localKey = key;
    m_messages->append(std::move(made));
}

void AppState::sendText(const QString& text) {
    const QString trimmed = text.trimmed();
    // Text that is only whitespace sends nothing.
    if (trimmed.isEmpty()) return;
    const std::optional<ChatSession> session = selectedSession();
    if (!session) return;

    const QString print = fingerprint(session->id, trimmed, m_pendingQuote, m_pendingAtUids);
    const QDateTime at = now();
    // Only a send that was accepted updates the fingerprint and the time. For example, the same
    // text sent at t and again at t+500 ms drops the second send; at t+900 ms it goes out.
    if (m_lastSendFingerprint == print && m_lastSendAt &&
        m_lastSendAt->msecsTo(at) < kDuplicateWindowMs) {
        logLine(QStringLiteral("[send] drop duplicate within 0.9s"));
        return;
    }
    m_lastSendFingerprint = print;
    m_lastSendAt = at;

    // The text is still sent before the handshake is done; the toast only tells the user it will
    // be delivered later.
    if (!m_im->handshakeDone()) showToast(kHandshakePendingToast);

    // Copies are taken before the pending quote and mentions are cleared, so the input resets at
    // once while this send still uses them.
    const std::optional<QuotePayload> quote = m_pendingQuote;
    const QList<qint64> atUids = m_pendingAtUids;
    setPendingQuote(std::nullopt);
    setPendingAtUids({});

    const bool group = isGroupChat(*session);
    const std::optional<QString> encodedQuote = QuotePayload::encode(quote);
    std::optional<qint64> quotedMid;
    if (encodedQuote && quote && quote->mid) quotedMid = intValue(QJsonValue(*quote->mid));

    MessageRow row = makeLocalRow(*session);
    // Local keys start at 1 and only grow; forgetSentFrame treats 0 as no key.
    row.localKey = ++m_nextLocalKey;
    ChatMessage& local = row.message;
    local.ct = 1;
    local.c = trimmed;
    if (!atUids.isEmpty()) local.at = joinIds(atUids);
    if (quote && quote->mid) local.frommsgid = intValue(QJsonValue(*quote->mid));
    if (encodedQuote) local.operbizdata = encodedQuote;
    const qint64 localKey = row.localKey;
    appendLocalRow(std::move(row));

    QJsonObject body{{QStringLiteral("c"), trimmed},
                     {QStringLiteral("chatlinkid"), QString::number(session->id)}};
    // For one-to-one chats the text goes out as ciphertext when encryption returns a result, and
    // as plain text otherwise. Group texts are never encrypted here. The local row always keeps
    // the plain text.
    if (!group) {
        if (const auto cipher = P2pSmCrypto::encryptForSend(trimmed)) {
            body.insert(QStringLiteral("c"), cipher->cipher);
            body.insert(QStringLiteral("encryptflag"), cipher->encryptflag);
            body.insert(QStringLiteral("encryptver"), cipher->encryptver);
        }
    }
    if (encodedQuote) {
        // With burn-after-read on, the burn mark replaces the encoded quote; frommsgid is still
        // sent, as 0 when the quote has no id.
        if (m_burnAfterReadEnabled) {
            body.insert(QStringLiteral("frommsgid"), quotedMid.value_or(0));
            body.insert(QStringLiteral("operbizdata"), kBurnMark);
        } else {
            body.insert(QStringLiteral("operbizdata"), *encodedQuote);
            if (quotedMid) body.insert(QStringLiteral("frommsgid"), *quotedMid);
        }
    } else if (m_burnAfterReadEnabled) {
        body.insert(QStringLiteral("operbizdata"), kBurnMark);
    }
    // Mentions go into the body only for groups, although the local row records them in any chat.
    if (group && !atUids.isEmpty()) body.insert(QStringLiteral("at"), joinIds(atUids));

    const IMCommand command = group ? IMCommand::groupChatReq : IMCommand::friendChatReq;
    // Recorded before the send, so the frame is already listed if a drop is reported during the
    // send.
    trackSentFrame(command, body, localKey);
    m_im->send(command, body);
}

void AppState::trackSentFrame(IMCommand command, const QJsonObject& body, qint64 localKey) {
    m_sentFrames.append(SentFrame{command, body, localKey});
    // At most 500 frames are kept; adding the 501st removes the oldest.
    if (m_sentFrames.size() > kMaxTrackedFrames) m_sentFrames.removeFirst();
}

void AppState::forgetSentFrame(qint64 localKey) {
    if (localKey == 0) return;
    for (qsizetype i = 0; i < m_sentFrames.size(); ++i) {
        if (m_sentFrames.at(i).localKey != localKey) continue;
        m_sentFrames.removeAt(i);
        return;
    }
}

void AppState::markFrameDropped(IMCommand command, const std::optional<QJsonObject>& body) {
    if (!body) return;
    for (qsizetype i = 0; i < m_sentFrames.size(); ++i) {
        const SentFrame& frame = m_sentFrames.at(i);
        // Frames match by command and by an exactly equal body. Two sends of the same text to the
        // same chat can have equal bodies; in that case the older frame is taken.
        if (frame.command != command || frame.body != *body) continue;
        const qint64 key = frame.localKey;
        m_sentFrames.removeAt(i);
        const int row = m_messages->rowOfLocalKey(key);
        // The row may be gone by now, for example after a list reload; rowOfLocalKey then gives a
        // negative number and only the toast remains.
        if (row >= 0) m_messages->markSendFailed(row);
        // Shown even when the chat was left meanwhile: the user must learn
        // that the text did not go out.
        showToast(kDroppedToast);
        return;
    }
}

} // namespace kivo
