// Pat-pat: patting a member by double-clicking the avatar, and recalling the
// last pat within two minutes.

#include "services/store/app_state.h"

#include "network/api/api_account.h"
#include "network/api/api_chat.h"
#include "services/store/failure_of.h"
#include "services/store/lists/message_list_model.h"
#include "util/api_error.h"

#include <QJsonValue>
#include <QMetaObject>

namespace kivo {

namespace {

// A pat can be recalled this long after it was sent (the bound included).
constexpr qint64 kRecallWindowMs = 120'000;

// A pat is recorded before its request is sent, in four members: the chat link id, the target uid,
// the mid and the time. While that record is within kRecallWindowMs, a second double-click on the
// same member in the same chat offers a recall instead of patting again. The mid the recall needs
// comes from the pat response, from an incoming pat echo, or from a scan of the loaded messages.
// confirmRecallLastPat clears the record before recalling that mid, and removes the message once
// the server accepts.
const QString kGroupUnknownToast = QStringLiteral("群信息获取失败");
const QString kPatNotSyncedToast = QStringLiteral("拍一拍消息尚未同步，请稍后再试");
const QString kPatKey = QStringLiteral("patPat");

// True only for a non-empty run of digits, e.g. "123". Both "" and "12a" give false.
bool onlyDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (!c.isDigit()) return false;
    return true;
}

} // namespace

bool AppState::patIsRecent() const {
    // A pat 120000 ms old still counts, one 120001 ms old does not. No recorded time means not
    // recent.
    return m_lastPatAt && m_lastPatAt->msecsTo(now()) <= kRecallWindowMs;
}

bool AppState::isRecentPatTarget(qint64 chatLinkId, qint64 targetUid) const {
    // All three must match: the chat, the member, and a pat within the window.
    return m_lastPatChatLinkId == chatLinkId && m_lastPatTargetUid == targetUid && patIsRecent();
}

void AppState::recordPatPending(qint64 chatLinkId, qint64 targetUid) {
    m_lastPatChatLinkId = chatLinkId;
    m_lastPatTargetUid = targetUid;
    // The mid is cleared, so until the response or an echo supplies one, only the message scan can
    // find it.
    m_lastPatMid.reset();
    m_lastPatAt = now();
}

void AppState::recordPat(qint64 chatLinkId, qint64 targetUid, qint64 mid) {
    m_lastPatChatLinkId = chatLinkId;
    m_lastPatTargetUid = targetUid;
    m_lastPatMid = mid;
    m_lastPatAt = now();
}

void AppState::clearPatRecord() {
    m_lastPatChatLinkId.reset();
    // The target uid is reset to 0, which never matches, since handlePatAvatar only pats uids
    // above 0.
    m_lastPatTargetUid = 0;
    m_lastPatMid.reset();
    m_lastPatAt.reset();
}

bool AppState::handlePatAvatar(const ChatMessage& message) {
    const std::optional<ChatSession> session = selectedSession();
    // Nothing happens without an open session, on a message with no positive uid, without a
    // signed-in user, or on the user's own avatar.
    if (!session) return false;
    if (!message.uid || *message.uid <= 0) return false;
    if (!m_currentUser || *message.uid == m_currentUser->id) return false;
    // A repeat on the member just patted returns true, for the recall offer. The scan first tries
    // to supply the mid if the response has not.
    if (isRecentPatTarget(session->id, *message.uid)) {
        fillPatMidFromMessagesIfNeeded();
        return true;
    }
    // Recorded at once (before the request), so that a second double-click
    // while the answer is on its way already offers the recall.
    [[maybe_unused]] auto task = sendPatPat(*message.uid, *session);
    // Returns false after starting a new pat. Only a repeat on a recent target returns true.
    return false;
}

QCoro::Task<> AppState::sendPatPat(qint64 toUid, ChatSession session) {
    const bool group = session.chatmode == 2;
    std::optional<qint64> groupId;
    if (group) {
        // A group without a bizid of at least 1 shows a toast and records nothing.
        if (!session.bizid || *session.bizid < 1) {
            showToast(kGroupUnknownToast);
            co_return;
        }
        groupId = session.bizid;
    }
    recordPatPending(session.id, toUid);
    QPointer<AppState> self(this);
    std::optional<APIService::PatResult> result;
    QString failure;
    try {
        // The kind is 2 for a group and 1 for a direct chat. groupId stays empty for a direct
        // chat.
        auto request = APIService::patPat(group ? 2 : 1, toUid, groupId);
        result = co_await std::move(request);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    if (!result) {
        // A failed pat erases the pending record, so no recall is offered, and the error text
        // appears as a toast.
        clearPatRecord();
        showToast(failure);
        co_return;
    }
    if (result->mid && !result->mid->isEmpty()) {
        // The response mid arrives as a string. Only one that intValue reads as a number turns the
        // pending record into a recallable one.
        if (const auto mid = intValue(QJsonValue(*result->mid))) recordPat(session.id, toUid, *mid);
    }
    const QString text = result->text.value_or(QString()).trimmed();
    if (text.isEmpty()) co_return;
    // The local notice row is added only while the patted chat is still open.
    if (m_selectedSessionID != session.id) co_return;
    // A row whose text equals the last message's text is not added again.
    if (!m_messages->isEmpty() && m_messages->at(m_messages->count() - 1).c == text) co_return;

    ChatMessage row;
    row.chatlinkid = session.id;
    row.c = text;
    if (m_currentUser) {
        row.uid = m_currentUser->id;
        row.opernick = m_currentUser->displayName();
    }
    // The time is stamped from the store clock, as UTC ISO-8601 text.
    row.t = now().toUTC().toString(Qt::ISODate);
    row.sendbysys = 1;
    row.sysmsgkey = kPatKey;
    m_messages->append(MessageRow::make(std::move(row)));
}

void AppState::fillPatMidFromMessagesIfNeeded() {
    // Scans only for a recent record that lacks a mid, and only with a signed-in user.
    if (m_lastPatMid || !m_lastPatChatLinkId || !patIsRecent() || !m_currentUser) return;
    const QString ownName = m_currentUser->displayName();
    // Walks from the newest row back and takes the first pat with a mid sent by the user. A row is
    // matched by uid, or by display name when it has no uid.
    for (int i = m_messages->count() - 1; i >= 0; --i) {
        const ChatMessage& row = m_messages->at(i);
        if (!row.mid || !row.isPatPat()) continue;
        const bool mine =
            row.uid ? *row.uid == m_currentUser->id : row.opernick && *row.opernick == ownName;
        if (!mine) continue;
        m_lastPatMid = row.mid;
        return;
    }
}

QCoro::Task<> AppState::confirmRecallLastPat() {
    const std::optional<ChatSession> session = selectedSession();
    if (!session) co_return;
    fillPatMidFromMessagesIfNeeded();
    if (!m_lastPatMid) {
        showToast(kPatNotSyncedToast);
        co_return;
    }
    const qint64 mid = *m_lastPatMid;
    // The record is cleared before the request, so a failed recall cannot be tried again from it.
    clearPatRecord();
    QPointer<AppState> self(this);
    auto request = APIService::msgOper(session->id, mid, APIService::MsgOper::recall);
    const std::optional<QString> failure = co_await failureOf(std::move(request));
    if (!self) co_return;
    if (!failure)
        m_messages->removeMid(mid);
    else
        showToast(*failure);
}

void AppState::syncPatMidFromIncoming(const ChatMessage& message) {
    if (!message.isPatPat() || !message.mid) return;
    // An incoming pat without a chatlinkid is taken as belonging to the open chat.
    const std::optional<qint64> chat =
        message.chatlinkid ? message.chatlinkid : m_selectedSessionID;
    if (!chat) return;
    // Only a recent pat recorded in that same chat and sent by the signed-in user is matched.
    if (m_lastPatChatLinkId != *chat || !patIsRecent()) return;
    if (!m_currentUser || message.uid != m_currentUser->id) return;
    const QString target = message.operbizdata.value_or(QString()).trimmed();
    // When operbizdata is a positive numeric uid other than the recorded target, the echo belongs
    // to another pat and is ignored, e.g. target 42 with "57". An empty or non-numeric value does
    // not block the match.
    if (onlyDigits(target)) {
        bool ok = false;
        const qint64 uid = target.toLongLong(&ok);
        if (ok && uid > 0 && uid != m_lastPatTargetUid) return;
    }
    // A matching echo replaces any mid already taken from the response.
    m_lastPatMid = message.mid;
}

} // namespace kivo
