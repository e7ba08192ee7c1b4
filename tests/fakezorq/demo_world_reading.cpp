// What each member of the demo world has read. A client says which chat it
// is looking at (710: oper 1 on entering, 2 on leaving) and acknowledges
// reading when it opens one; what arrives in an entered chat is read by that
// member at once. A socket that closes leaves its chats.

#include "fakezorq/demo_world.h"

#include "fakezorq/fake_zorq.h"
#include "fakezorq/fake_zorq_ws.h"

namespace fakezorq {

namespace {

constexpr int kEnterChat = 1;
constexpr int kLeaveChat = 2;

} // namespace

void DemoWorld::installReading() {
    m_http.setHandler(
        QStringLiteral("/myzorq/chat/readAck"), [this](const RecordedRequest& request) {
            const auto account = accountOf(request);
            const qint64 chat = request.param(QStringLiteral("chatlinkid")).toLongLong();
            for (Link& link : m_links)
                if (account && link.owner == account->uid && link.chatlinkid == chat)
                    markRead(link);
            return Reply::success();
        });
    connect(&m_im, &FakeZorqIM::connectionClosed, this, &DemoWorld::leaveChatsOf,
            Qt::UniqueConnection);
}

void DemoWorld::leaveChatsOf(int connectionId) {
    m_enteredChats.remove(connectionId);
}

void DemoWorld::applySessionOper(int connectionId, const Account& account,
                                 const QJsonObject& body) {
    const qint64 chat = body.value(QLatin1StringView("chatlinkid")).toString().toLongLong();
    const int oper = body.value(QLatin1StringView("oper")).toString().toInt();
    // Only the account's own chats can be entered.
    if (!linkOf(account.uid, chat)) return;
    if (oper == kEnterChat)
        m_enteredChats[connectionId].insert(chat);
    else if (oper == kLeaveChat)
        m_enteredChats[connectionId].remove(chat);
}

bool DemoWorld::isInChat(qint64 owner, qint64 chatlinkid) const {
    for (const int connectionId : openConnectionsOf(owner))
        if (m_enteredChats.value(connectionId).contains(chatlinkid)) return true;
    return false;
}

void DemoWorld::markRead(Link& link) {
    link.unread = 0;
    if (link.group) return;
    for (QJsonObject& message : m_history[link.conversation])
        if (message.value(QLatin1StringView("uid")).toInteger() != link.owner)
            message.insert(QStringLiteral("readflag"), 1);
}

} // namespace fakezorq
