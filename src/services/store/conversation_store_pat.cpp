// Pat-pat: patting a member by double-clicking the avatar, and recalling the
// last pat within two minutes.

#include "services/store/conversation_store_p.h"

#include "json/json_readers.h"
#include "network/api/api_account.h"
#include "network/api/api_chat.h"
#include "services/store/account_store.h"
#include "services/store/failure_of.h"
#include "util/api_error.h"

#include <QJsonValue>
#include <QPointer>

namespace kivo {

namespace {

// A pat can be recalled this long after it was sent (the bound included).
constexpr qint64 kRecallWindowMs = 120'000;

const QString kGroupUnknownToast = QStringLiteral("群信息获取失败");
const QString kPatNotSyncedToast = QStringLiteral("拍一拍消息尚未同步，请稍后再试");
const QString kPatKey = QStringLiteral("patPat");

// The pat's "chatmode": 1 one-to-one, 2 a group.
constexpr int kOneToOnePat = 1;
constexpr int kGroupPat = 2;

// Empty text is not digits. QChar::isDigit accepts any Unicode decimal digit, and toLongLong then
// rejects the non-ASCII ones through its ok flag.
bool onlyDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (!c.isDigit()) return false;
    return true;
}

} // namespace

bool ConversationStore::Private::patIsRecent() const {
    // The recorded time is compared with now, and exactly 120000 ms still counts as recent. A
    // clock moved backwards gives a negative difference, which also counts as recent.
    return m_lastPatAt && m_lastPatAt->msecsTo(now()) <= kRecallWindowMs;
}

bool ConversationStore::Private::isRecentPatTarget(qint64 chatLinkId, qint64 targetUid) const {
    // The chat id is compared as an optional, so with no record nothing matches.
    return m_lastPatChatLinkId == chatLinkId && m_lastPatTargetUid == targetUid && patIsRecent();
}

// The mid stays empty until recordPat, syncPatMidFromIncoming or fillPatMidFromMessagesIfNeeded
// fills it.
void ConversationStore::Private::recordPatPending(qint64 chatLinkId, qint64 targetUid) {
    m_lastPatChatLinkId = chatLinkId;
    m_lastPatTargetUid = targetUid;
    m_lastPatMid.reset();
    m_lastPatAt = now();
}

void ConversationStore::Private::recordPat(qint64 chatLinkId, qint64 targetUid, qint64 mid) {
    m_lastPatChatLinkId = chatLinkId;
    m_lastPatTargetUid = targetUid;
    m_lastPatMid = mid;
    m_lastPatAt = now();
}

void ConversationStore::Private::clearPatRecord() {
    m_lastPatChatLinkId.reset();
    m_lastPatTargetUid = 0;
    m_lastPatMid.reset();
    m_lastPatAt.reset();
}

// Returns true only when a recall can be offered: the same member was patted in this chat within
// the window. Otherwise it starts a pat and returns false. An invalid uid, one's own avatar, or an
// unknown current user give false without sending anything.
bool ConversationStore::handlePatAvatar(const ChatMessage& message) {
    const std::optional<ChatSession> session = selectedSession();
    if (!session) return false;
    if (!message.uid || *message.uid <= 0) return false;
    const std::optional<qint64> me = d->currentUid();
    if (!me || *message.uid == *me) return false;
    // The pat's mid is looked for in the loaded messages in case the server reply did not carry
    // it.
    if (d->isRecentPatTarget(session->id, *message.uid)) {
        d->fillPatMidFromMessagesIfNeeded();
        return true;
    }
    // Recorded at once (before the request), so that a second double-click
    // while the answer is on its way already offers the recall.
    [[maybe_unused]] auto task = sendPatPat(*message.uid, *session);
    return false;
}

QCoro::Task<> ConversationStore::sendPatPat(qint64 toUid, ChatSession session) {
    const bool group = session.isGroup();
    std::optional<qint64> groupId;
    if (group) {
        // A group pat needs a positive group id in bizid. Without one, nothing is recorded or
        // sent.
        if (!session.bizid || *session.bizid < 1) {
            d->toast(kGroupUnknownToast);
            co_return;
        }
        groupId = session.bizid;
    }
    d->recordPatPending(session.id, toUid);
    QPointer<ConversationStore> self(this);
    std::optional<APIService::PatResult> result;
    QString failure;
    try {
        auto request = APIService::patPat(group ? kGroupPat : kOneToOnePat, toUid, groupId);
        result = co_await std::move(request);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    // On failure the pending record is dropped, so the next double-click pats again. The error
    // text is shown as a toast.
    if (!result) {
        d->clearPatRecord();
        d->toast(failure);
        co_return;
    }
    // The mid arrives as text. When it cannot be read as a whole number, the pending record keeps
    // no mid.
    if (result->mid && !result->mid->isEmpty()) {
        if (const auto mid = wholeNumber(QJsonValue(*result->mid)))
            d->recordPat(session.id, toUid, *mid);
    }
    // A local row is added only when the reply has text, the same chat is still open, and the last
    // row does not already carry that text, so that the text is not shown twice.
    const QString text = result->text.value_or(QString()).trimmed();
    if (text.isEmpty()) co_return;
    if (d->m_selectedSessionID != session.id) co_return;
    MessageListModel* rows = d->m_messages;
    if (!rows->isEmpty() && rows->at(rows->count() - 1).c == text) co_return;

    ChatMessage row;
    row.chatlinkid = session.id;
    row.c = text;
    if (const std::optional<User>& user = d->peers.account->currentUser()) {
        row.uid = user->id;
        row.opernick = user->displayName();
    }
    row.t = d->now().toUTC().toString(Qt::ISODate);
    // The row is marked as sent by the system, with the pat key, and carries the current user as
    // its sender.
    row.sendbysys = 1;
    row.sysmsgkey = kPatKey;
    rows->append(MessageRow::make(std::move(row), d->currentNick()));
}

void ConversationStore::Private::fillPatMidFromMessagesIfNeeded() {
    const std::optional<User>& user = peers.account->currentUser();
    // This runs only for a recent record that has no mid, with a known user. It scans from newest
    // to oldest for a pat with a mid sent by the user: matched by uid, or by display name when uid
    // is missing. The first match from the end wins.
    if (m_lastPatMid || !m_lastPatChatLinkId || !patIsRecent() || !user) return;
    const QString ownName = user->displayName();
    for (int i = m_messages->count() - 1; i >= 0; --i) {
        const ChatMessage& row = m_messages->at(i);
        if (!row.mid || !row.isPatPat()) continue;
        const bool mine = row.uid ? *row.uid == user->id : row.opernick && *row.opernick == ownName;
        if (!mine) continue;
        m_lastPatMid = row.mid;
        return;
    }
}

QCoro::Task<> ConversationStore::confirmRecallLastPat() {
    const std::optional<ChatSession> session = selectedSession();
    if (!session) co_return;
    d->fillPatMidFromMessagesIfNeeded();
    // Without a mid no recall can be sent. The record stays, so a later sync can still fill it.
    if (!d->m_lastPatMid) {
        d->toast(kPatNotSyncedToast);
        co_return;
    }
    const qint64 mid = *d->m_lastPatMid;
    // The record is cleared before the request, so a refused recall does not offer the recall
    // again.
    d->clearPatRecord();
    QPointer<ConversationStore> self(this);
    auto request = APIService::msgOper(session->id, mid, APIService::MsgOper::recall);
    const std::optional<QString> failure = co_await failureOf(std::move(request));
    if (!self) co_return;
    if (!failure)
        d->m_messages->removeMid(mid);
    else
        d->toast(*failure);
}

void ConversationStore::Private::syncPatMidFromIncoming(const ChatMessage& message) {
    // The mid of an incoming pat is adopted when the pat is in the recorded chat, within the
    // window, and sent by the current user. The message's own chatlinkid takes precedence over the
    // open chat.
    if (!message.isPatPat() || !message.mid) return;
    const std::optional<qint64> chat =
        message.chatlinkid ? message.chatlinkid : m_selectedSessionID;
    if (!chat) return;
    if (m_lastPatChatLinkId != *chat || !patIsRecent()) return;
    const std::optional<qint64> me = currentUid();
    if (!me || message.uid != *me) return;
    const QString target = message.operbizdata.value_or(QString()).trimmed();
    // A positive numeric operbizdata must name the recorded target. Text that is empty or not a
    // number is not checked against the target.
    if (onlyDigits(target)) {
        bool ok = false;
        const qint64 uid = target.toLongLong(&ok);
        if (ok && uid > 0 && uid != m_lastPatTargetUid) return;
    }
    m_lastPatMid = message.mid;
}

} // namespace kivo
