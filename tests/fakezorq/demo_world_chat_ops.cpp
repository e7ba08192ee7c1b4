// The demo world's chat-level operations: the chat-information sheet's
// settings, burn acknowledgements and locations.

#include "fakezorq/demo_world.h"

#include "fakezorq/fake_zorq.h"

#include <QJsonDocument>

namespace fakezorq {

namespace {

// Every operation here answers on the suffixed path and on the bare one,
// which the client tries when the first fails.
QStringList both(const char* path) {
    // Builds both paths from one fragment: both("/chat/oper") gives "/myzorq/chat/oper.zorq_x"
    // first and then "/myzorq/chat/oper".
    const QString bare = QStringLiteral("/myzorq") + QLatin1StringView(path);
    return {bare + QStringLiteral(".zorq_x"), bare};
}

// A missing or non-numeric parameter reads as 0, and no chat link or uid in the demo world is 0,
// so such requests match nothing.
qint64 number(const RecordedRequest& request, const char* name) {
    return request.param(QString::fromLatin1(name)).toLongLong();
}

// This is the shared answer for a request that accountOf cannot tie to an account; no state is
// touched.
Reply signedOut() {
    return Reply::envelope(false, 1001, QStringLiteral("未登录"));
}

} // namespace

// Each handler acts only on links owned by the calling account. It registers on both the suffixed
// and the bare path, so either form of a request reaches the same state.
void DemoWorld::installChatOperations() {
    for (const QString& path : both("/chat/oper")) {
        m_http.setHandler(path, [this](const RecordedRequest& request) {
            const auto account = accountOf(request);
            if (!account) return signedOut();
            const qint64 chat = number(request, "chatlinkid");
            const qint64 oper = number(request, "oper");
            // The loop scans every link rather than stopping at the first match. A chat id that
            // matches no link still gets success.
            for (Link& link : m_links) {
                if (link.owner != account->uid || link.chatlinkid != chat) continue;
                // Oper 21 sets top to 1 and oper 22 sets it to 2; any other oper leaves top as it
                // was.
                if (oper == 21 || oper == 22) link.top = oper == 21 ? 1 : 2;
                // Oper 8 zeroes unread and records the mid of the conversation's last stored
                // message. For example, a history ending at mid 57 stores 57, and an empty history
                // stores 0.
                if (oper == 8) {
                    link.unread = 0;
                    const QList<QJsonObject> history = m_history.value(link.conversation);
                    link.clearedThroughMid =
                        history.isEmpty()
                            ? 0
                            : history.last().value(QLatin1StringView("mid")).toInteger();
                }
            }
            return Reply::success();
        });
    }
    // This is a factory. It returns a handler bound to one id parameter name and one group flag,
    // so friends and groups share the same muting logic.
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
    // These two routes always answer success and change no state.
    for (const char* plain : {"/chat/burnViewAck", "/chat/shareLocation/join"})
        for (const QString& path : both(plain))
            m_http.setReply(path, Reply::success());
    for (const QString& path : both("/chat/modifySessionSetting"))
        m_http.setHandler(path, [this](const RecordedRequest& request) {
            const auto account = accountOf(request);
            if (!account) return signedOut();
            const qint64 chat = number(request, "chatlinkid");
            const QString flag = request.param(QStringLiteral("sessionremindflag"));
            // An empty or absent flag leaves remind untouched. A non-numeric flag stores 0.
            for (Link& link : m_links)
                if (link.owner == account->uid && link.chatlinkid == chat && !flag.isEmpty())
                    link.remind = flag.toLongLong();
            return Reply::success();
        });
    for (const QString& path : both("/chat/sessionSetting"))
        m_http.setHandler(path, [this](const RecordedRequest& request) {
            const auto account = accountOf(request);
            if (!account) return signedOut();
            // Reads back what modifySessionSetting stored. A chat id the account does not own gets
            // a failure instead of data.
            const Link* link = linkOf(account->uid, number(request, "chatlinkid"));
            if (!link) return Reply::failure(QStringLiteral("会话不存在"));
            return Reply::success(
                QJsonObject{{"chatlinkid", link->chatlinkid}, {"sessionremindflag", link->remind}});
        });
    for (const QString& path : both("/friend/modifyRemarkname"))
        m_http.setHandler(path, [this](const RecordedRequest& request) {
            const auto account = accountOf(request);
            if (!account) return signedOut();
            // The key has the form "owner:friend", for example "10004:10005". remarkOf builds the
            // same format, so the two must stay in step.
            const QString key =
                QStringLiteral("%1:%2").arg(account->uid).arg(number(request, "frienduid"));
            const QString remark = request.param(QStringLiteral("remarkname"));
            // An empty remark is kept too: it clears a shipped one.
            m_remarks.insert(key, remark);
            return Reply::success();
        });
    installLocationRoutes();
}

// Returns nothing when no remark was ever stored. A remark stored as an empty string comes back as
// a set, empty value, which lets remarkFor tell a cleared remark from an absent one.
std::optional<QString> DemoWorld::remarkOf(qint64 owner, qint64 friendUid) const {
    const auto found = m_remarks.constFind(QStringLiteral("%1:%2").arg(owner).arg(friendUid));
    if (found == m_remarks.constEnd()) return std::nullopt;
    return *found;
}

void DemoWorld::installLocationRoutes() {
    // A static location: the multipart form's fields become the message.
    for (const QString& path : both("/chat/location"))
        m_http.setHandler(path, [this](const RecordedRequest& request) {
            const auto account = accountOf(request);
            if (!account) return signedOut();
            // Everything is read from the multipart form's non-file fields, not from the query or
            // a URL-encoded body.
            const QMap<QString, QString> fields = request.multipartFields();
            const Link* link =
                linkOf(account->uid, fields.value(QStringLiteral("chatlinkid")).toLongLong());
            if (!link) return Reply::failure(QStringLiteral("会话不存在"));
            // The one address field fills both title and address. A missing lat or lng becomes 0.
            const QJsonObject content{{"lat", fields.value(QStringLiteral("lat")).toDouble()},
                                      {"lng", fields.value(QStringLiteral("lng")).toDouble()},
                                      {"title", fields.value(QStringLiteral("address"))},
                                      {"address", fields.value(QStringLiteral("address"))}};
            const Link target = *link;
            // The content object is sent as a compact JSON string under "c". The last argument is
            // 606 for a group link and 602 otherwise.
            deliver(0, target, *account,
                    QJsonObject{{"ct", 14},
                                {"c", QString::fromUtf8(
                                          QJsonDocument(content).toJson(QJsonDocument::Compact))}},
                    target.group ? 606 : 602);
            return Reply::success();
        });
    // A live share: its id comes back and a share message goes to the chat.
    for (const QString& path : both("/chat/shareLocation/start"))
        m_http.setHandler(path, [this](const RecordedRequest& request) {
            // The id is taken before the account and link checks, so every call uses one up. The
            // reply always carries that id with success, even when no link matched; only the chat
            // message depends on a valid link.
            const qint64 shareId = m_nextShareId++;
            const auto account = accountOf(request);
            const Link* link =
                account ? linkOf(account->uid, number(request, "chatlinkid")) : nullptr;
            if (link) {
                const QJsonObject content{{"lat", request.param(QStringLiteral("lat")).toDouble()},
                                          {"lng", request.param(QStringLiteral("lng")).toDouble()},
                                          {"title", QStringLiteral("实时位置共享")},
                                          {"shareSessionId", shareId}};
                const Link target = *link;
                deliver(0, target, *account,
                        QJsonObject{{"ct", 14},
                                    {"c", QString::fromUtf8(QJsonDocument(content).toJson(
                                              QJsonDocument::Compact))}},
                        target.group ? 606 : 602);
            }
            return Reply::success(QJsonObject{{"sessionId", shareId}});
        });
}

} // namespace fakezorq
