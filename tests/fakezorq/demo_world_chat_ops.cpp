// The demo world's chat-level operations: the chat-information sheet's
// settings, burn acknowledgements and locations.

#include "fakezorq/demo_world.h"

#include "fakezorq/fake_zorq.h"

namespace fakezorq {

namespace {

// Every operation here answers on the suffixed path and on the bare one,
// which the client tries when the first fails.
QStringList both(const char* path) {
    const QString bare = QStringLiteral("/myzorq") + QLatin1StringView(path);
    return {bare + QStringLiteral(".zorq_x"), bare};
}

qint64 number(const RecordedRequest& request, const char* name) {
    return request.param(QString::fromLatin1(name)).toLongLong();
}

Reply signedOut() {
    return Reply::envelope(false, 1001, QStringLiteral("未登录"));
}

} // namespace

void DemoWorld::installChatOperations() {
    for (const QString& path : both("/chat/oper")) {
        m_http.setHandler(path, [this](const RecordedRequest& request) {
            const auto account = accountOf(request);
            if (!account) return signedOut();
            const qint64 chat = number(request, "chatlinkid");
            const qint64 oper = number(request, "oper");
            for (Link& link : m_links) {
                if (link.owner != account->uid || link.chatlinkid != chat) continue;
                if (oper == 21 || oper == 22) link.top = oper == 21 ? 1 : 2;
                if (oper == 8) link.unread = 0;
            }
            return Reply::success();
        });
    }
    auto push = [this](const char* idName, bool group) {
        return [this, idName, group](const RecordedRequest& request) {
            const auto account = accountOf(request);
            if (!account) return signedOut();
            const qint64 bizid = number(request, idName);
            for (Link& link : m_links)
                if (link.owner == account->uid && link.group == group && link.bizid == bizid)
                    link.muted = request.param(QStringLiteral("freeflag")) == u"1" ? 1 : 2;
            return Reply::success();
        };
    };
    for (const QString& path : both("/friend/modifyFriendPush"))
        m_http.setHandler(path, push("frienduid", false));
    for (const QString& path : both("/group/modifyGroupPush"))
        m_http.setHandler(path, push("groupid", true));
    for (const char* plain : {"/chat/modifySessionSetting", "/friend/modifyRemarkname",
                              "/chat/burnViewAck", "/chat/shareLocation/join", "/chat/location"})
        for (const QString& path : both(plain))
            m_http.setReply(path, Reply::success());
    for (const QString& path : both("/chat/shareLocation/start"))
        m_http.setHandler(path, [this](const RecordedRequest&) {
            return Reply::success(QJsonObject{{"sessionId", m_nextShareId++}});
        });
}

} // namespace fakezorq
