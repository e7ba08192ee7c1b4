// Sending a typed text: the duplicate guard, the row shown at once, the IM
// frame, and what happens when the connection drops the frame.

#include "services/store/conversation_store_p.h"

#include "crypto/p2p_sm_crypto.h"
#include "json/json_readers.h"
#include "network/im/im_requests.h"
#include "network/im_socket_client.h"
#include "services/store/account_store.h"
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

} // namespace

MessageRow ConversationStore::Private::makeLocalRow(const ChatSession& session) const {
    ChatMessage message;
    message.chatlinkid = session.id;
    if (const std::optional<User>& user = peers.account->currentUser()) {
        message.uid = user->id;
        message.nick = user->displayName();
        message.avatar = user->avatar;
    }
    message.t = now().toUTC().toString(Qt::ISODate);
    MessageRow row;
    row.message = std::move(message);
    return row;
}

void ConversationStore::Private::appendLocalRow(MessageRow row) {
    const qint64 key = row.localKey;
    MessageRow made = MessageRow::make(std::move(row.message), currentNick());
    made.localKey = key;
    m_messages->append(std::move(made));
}

void ConversationStore::sendText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return;
    const std::optional<ChatSession> session = selectedSession();
    if (!session) return;

    const QString print = fingerprint(session->id, trimmed, d->m_pendingQuote, d->m_pendingAtUids);
    const QDateTime at = d->now();
    if (d->m_lastSendFingerprint == print && d->m_lastSendAt &&
        d->m_lastSendAt->msecsTo(at) < kDuplicateWindowMs) {
        logLine(QStringLiteral("[send] drop duplicate within 0.9s"));
        return;
    }
    d->m_lastSendFingerprint = print;
    d->m_lastSendAt = at;

    if (!d->peers.im->handshakeDone()) d->toast(kHandshakePendingToast);

    const std::optional<QuotePayload> quote = d->m_pendingQuote;
    const QList<qint64> atUids = d->m_pendingAtUids;
    setPendingQuote(std::nullopt);
    setPendingAtUids({});

    ChatTextRequest request;
    request.chatlinkid = session->id;
    request.group = session->isGroup();
    request.text = trimmed;
    request.quote = QuotePayload::encode(quote);
    if (request.quote && quote && quote->mid)
        request.quotedMid = wholeNumber(QJsonValue(*quote->mid));
    request.burn = d->m_burnAfterReadEnabled;
    request.atUids = atUids;

    MessageRow row = d->makeLocalRow(*session);
    row.localKey = ++d->m_nextLocalKey;
    ChatMessage& local = row.message;
    local.ct = rawValue(MessageContentType::text);
    local.c = trimmed;
    if (!atUids.isEmpty()) local.at = joinIds(atUids);
    if (quote && quote->mid) local.frommsgid = wholeNumber(QJsonValue(*quote->mid));
    if (request.quote) local.operbizdata = request.quote;
    const qint64 localKey = row.localKey;
    d->appendLocalRow(std::move(row));

    if (!request.group) request.cipher = P2pSmCrypto::encryptForSend(trimmed);
    d->trackSentFrame(request.command(), request.body(), localKey);
    sendRequest(*d->peers.im, request);
}

void ConversationStore::Private::trackSentFrame(IMCommand command, const QJsonObject& body,
                                                qint64 localKey) {
    m_sentFrames.append(SentFrame{command, body, localKey});
    if (m_sentFrames.size() > kMaxTrackedFrames) m_sentFrames.removeFirst();
}

void ConversationStore::Private::forgetSentFrame(qint64 localKey) {
    if (localKey == 0) return;
    for (qsizetype i = 0; i < m_sentFrames.size(); ++i) {
        if (m_sentFrames.at(i).localKey != localKey) continue;
        m_sentFrames.removeAt(i);
        return;
    }
}

void ConversationStore::frameDropped(IMCommand command, const std::optional<QJsonObject>& body) {
    // A dropped history request is caught by its own timeout; only a dropped
    // text is marked as not sent.
    if (command != IMCommand::friendChatReq && command != IMCommand::groupChatReq) return;
    if (!body) return;
    for (qsizetype i = 0; i < d->m_sentFrames.size(); ++i) {
        const Private::SentFrame& frame = d->m_sentFrames.at(i);
        if (frame.command != command || frame.body != *body) continue;
        const qint64 key = frame.localKey;
        d->m_sentFrames.removeAt(i);
        const int row = d->m_messages->rowOfLocalKey(key);
        if (row >= 0) d->m_messages->markSendFailed(row);
        // Shown even when the chat was left meanwhile: the user must learn
        // that the text did not go out.
        d->toast(kDroppedToast);
        return;
    }
}

} // namespace kivo
