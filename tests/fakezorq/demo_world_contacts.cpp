// The demo world's people and contacts: the friend and group lists, user
// search and profiles, friend requests, group creation and chat activation,
// which makes a one-to-one chat that does not exist yet.

#include "fakezorq/demo_pictures.h"
#include "fakezorq/demo_world.h"
#include "fakezorq/fake_zorq.h"
#include "fakezorq/fake_zorq_ws.h"

#include <QJsonArray>

namespace fakezorq {

namespace {

// mailList and actChat are registered on this bare form only. The other contact routes are
// registered only on the suffixed form.
QString contactsApi(const char* path) {
    return QStringLiteral("/myzorq") + QLatin1StringView(path);
}

QString suffixed(const char* path) {
    return contactsApi(path) + QStringLiteral(".zorq_x");
}

qint64 numberParam(const RecordedRequest& request, const char* name) {
    return request.param(QString::fromLatin1(name)).toLongLong();
}

Reply contactsSignedOut() {
    return Reply::envelope(false, 1001, QStringLiteral("未登录"));
}

// These paths are the ones installContacts hands to installDemoPictures, so each avatar a person
// lists is served.
QString personAvatarOf(qint64 uid) {
    return QStringLiteral("/demo/avatars/%1.jpg").arg(uid);
}

// The conversation key is the same whichever side is passed first. For example, (10007, 10004) and
// (10004, 10007) both give "p:10004:10007".
QString conversationPair(qint64 a, qint64 b) {
    return QStringLiteral("p:%1:%2").arg(std::min(a, b)).arg(std::max(a, b));
}

} // namespace

// The list is rebuilt on every call. Empty fields, such as 10009's nick or 10006's letter, are
// left out of the JSON rows that handlers build from it.
QList<DemoWorld::Person> DemoWorld::people() {
    const Account d = demo();
    const Account l = lilei();
    return {
        {d.uid, d.nick, d.loginname, QStringLiteral("Y"), QStringLiteral("你好，Kivo"), {}},
        {l.uid, l.nick, l.loginname, QStringLiteral("L"), QStringLiteral("周末去爬山"),
         personAvatarOf(l.uid)},
        {DemoFeeds::kCreatorUid, QStringLiteral("韩梅梅"), QStringLiteral("hanmeimei"),
         QStringLiteral("H"), QStringLiteral("记录生活的每一刻"),
         personAvatarOf(DemoFeeds::kCreatorUid)},
        {10004, QStringLiteral("Zoe"), QStringLiteral("zoe"), QStringLiteral("Z"), {}, {}},
        {10005,
         QStringLiteral("amy"),
         QStringLiteral("amy"),
         QStringLiteral("a"),
         QStringLiteral("lower case letter"),
         {}},
        {10006,
         QStringLiteral("王芳"),
         QStringLiteral("wangfang"),
         {},
         QStringLiteral("今天也要加油"),
         personAvatarOf(10006)},
        {10007,
         QStringLiteral("123木头人"),
         QStringLiteral("mutouren"),
         QStringLiteral("#"),
         {},
         {}},
        {10008,
         QStringLiteral("张伟"),
         QStringLiteral("zhangwei"),
         QStringLiteral("Z"),
         QStringLiteral("在开会"),
         {}},
        {10009, {}, QStringLiteral("u10009"), QStringLiteral("#"), {}, {}},
        {10010, QStringLiteral("𠮷野家"), QStringLiteral("yoshinoya"), QStringLiteral("J"), {}, {}},
        {10020, QStringLiteral("赵敏"), QStringLiteral("zhaomin"), QStringLiteral("Z"),
         QStringLiteral("不是好友"), personAvatarOf(10020)},
        {10021,
         QStringLiteral("Kivo 小助手"),
         QStringLiteral("helper"),
         QStringLiteral("K"),
         {},
         {}},
    };
}

// Does a linear search over a fresh people() list; a uid not in that list gives nothing.
std::optional<DemoWorld::Person> DemoWorld::person(qint64 uid) {
    for (const Person& p : people())
        if (p.uid == uid) return p;
    return std::nullopt;
}

// These are the demo account's friends in display order, with an optional shipped remark. Every
// uid here also appears in people(), which mailList relies on when it dereferences person().
QList<QPair<qint64, QString>> DemoWorld::demoFriends() {
    return {
        {lilei().uid, {}}, {DemoFeeds::kCreatorUid, {}},    {10004, {}}, {10005, {}}, {10006, {}},
        {10007, {}},       {10008, QStringLiteral("老板")}, {10009, {}}, {10010, {}}};
}

// A group link is named by its group, or empty if the group is gone. A one-to-one link is named by
// the peer, or empty if the peer is unknown.
QString DemoWorld::nameOf(const Link& link) const {
    if (link.group) {
        for (const Group& group : m_groups)
            if (group.groupid == link.bizid) return group.name;
        return {};
    }
    const auto peer = person(link.bizid);
    if (!peer) return {};
    // A one-to-one chat goes by the remark wherever the owner gave one.
    const QString remark = remarkFor(link.owner, peer->uid);
    return remark.isEmpty() ? peer->nick : remark;
}

// A remark stored through modifyRemarkname wins, even an empty one. Only without a stored remark
// does the demo account fall back to its shipped remark. For example, demo and 10008 with nothing
// stored gives the shipped remark, and after storing "" it gives "".
QString DemoWorld::remarkFor(qint64 owner, qint64 friendUid) const {
    if (const auto set = remarkOf(owner, friendUid)) return *set;
    if (owner == demo().uid)
        for (const auto& [uid, remark] : demoFriends())
            if (uid == friendUid) return remark;
    return {};
}

// Returns the owner's existing one-to-one link to the peer if there is one. Otherwise it creates
// the link, first adding the peer's side when the peer is one of the two accounts.
const DemoWorld::Link& DemoWorld::privateLink(qint64 owner, qint64 peer) {
    for (const Link& link : std::as_const(m_links))
        if (link.owner == owner && !link.group && link.bizid == peer) return link;
    const QString conversation = conversationPair(owner, peer);
    // The peer's side too, so that an account sees the messages.
    if (peer == demo().uid || peer == lilei().uid) {
        // The peer's side is looked up by conversation key, not by bizid. Adding a second owner
        // link never duplicates a link the peer already has.
        bool peerHasIt = false;
        for (const Link& link : std::as_const(m_links))
            peerHasIt = peerHasIt || (link.owner == peer && link.conversation == conversation);
        if (!peerHasIt)
            m_links.append({m_nextChatLinkId++, peer, conversation, owner, false, 0, 0, 0});
    }
    // The new link's id comes from the same counter as the peer's, so the owner's link is numbered
    // after it.
    m_links.append({m_nextChatLinkId++, owner, conversation, peer, false, 0, 0, 0});
    return m_links.last();
}

void DemoWorld::installContacts() {
    QStringList avatars;
    for (const Person& p : people())
        if (!p.avatar.isEmpty()) avatars << p.avatar;
    installDemoPictures(m_http, avatars);

    // Mode "2" lists the groups that have the caller as a member. Any other mode lists friends.
    m_http.setHandler(contactsApi("/chat/mailList"), [this](const RecordedRequest& request) {
        const auto account = accountOf(request);
        if (!account) return contactsSignedOut();
        if (request.param(QStringLiteral("mode")) == u"2") {
            QJsonArray groups;
            for (const Group& group : std::as_const(m_groups))
                if (group.members.contains(account->uid))
                    groups.append(QJsonObject{{"groupid", group.groupid}, {"name", group.name}});
            return Reply::success(QJsonObject{{"group", groups}});
        }
        QJsonArray rows;
        // An account other than demo sees exactly one friend, the demo account, with its letter
        // fixed to "L".
        if (account->uid != demo().uid) {
            QJsonObject row{{"uid", demo().uid}, {"nick", demo().nick}, {"letter", "L"}};
            const QString remark = remarkFor(account->uid, demo().uid);
            if (!remark.isEmpty()) row.insert(QStringLiteral("remarkname"), remark);
            rows.append(row);
            return Reply::success(QJsonObject{{"fd", rows}});
        }
        // The demo account sees its demoFriends in order. Optional fields are added only when
        // non-empty.
        for (const auto& entry : demoFriends()) {
            const Person p = *person(entry.first);
            const QString remark = remarkFor(account->uid, p.uid);
            QJsonObject row{{"uid", p.uid}};
            if (!p.nick.isEmpty()) row.insert(QStringLiteral("nick"), p.nick);
            if (!remark.isEmpty()) row.insert(QStringLiteral("remarkname"), remark);
            if (!p.letter.isEmpty()) row.insert(QStringLiteral("letter"), p.letter);
            if (!p.sign.isEmpty()) row.insert(QStringLiteral("sign"), p.sign);
            if (!p.avatar.isEmpty()) row.insert(QStringLiteral("avatar"), p.avatar);
            rows.append(row);
        }
        return Reply::success(QJsonObject{{"fd", rows}});
    });

    m_http.setHandler(suffixed("/user/search2"), [this](const RecordedRequest& request) {
        if (!accountOf(request)) return contactsSignedOut();
        const QString keyword = request.param(QStringLiteral("searchName"));
        QJsonArray list;
        for (const Person& p : people()) {
            // A hit is the exact uid text, the exact login name, or a case-insensitive substring
            // of a non-empty nick. An empty keyword therefore matches every person who has a nick.
            const bool hit = QString::number(p.uid) == keyword || p.loginname == keyword ||
                             (!p.nick.isEmpty() && p.nick.contains(keyword, Qt::CaseInsensitive));
            if (!hit) continue;
            QJsonObject row{{"id", p.uid}};
            if (!p.nick.isEmpty()) row.insert(QStringLiteral("nick"), p.nick);
            if (!p.avatar.isEmpty()) row.insert(QStringLiteral("avatar"), p.avatar);
            list.append(row);
        }
        return Reply::success(QJsonObject{{"list", list}});
    });

    m_http.setHandler(suffixed("/user/info"), [this](const RecordedRequest& request) {
        const auto account = accountOf(request);
        if (!account) return contactsSignedOut();
        const auto p = person(numberParam(request, "uid"));
        if (!p) return Reply::failure(QStringLiteral("用户不存在"));
        QJsonObject info{{"uid", p->uid}, {"loginname", p->loginname}};
        if (!p->nick.isEmpty()) info.insert(QStringLiteral("nick"), p->nick);
        if (!p->sign.isEmpty()) info.insert(QStringLiteral("sign"), p->sign);
        if (!p->avatar.isEmpty()) info.insert(QStringLiteral("avatar"), p->avatar);
        const QString remark = remarkFor(account->uid, p->uid);
        if (!remark.isEmpty()) info.insert(QStringLiteral("remarkname"), remark);
        return Reply::success(info);
    });

    m_http.setHandler(suffixed("/chat/friendApply"), [this](const RecordedRequest& request) {
        const auto account = accountOf(request);
        if (!account) return contactsSignedOut();
        const qint64 to = numberParam(request, "touid");
        if (!person(to)) return Reply::failure(QStringLiteral("用户不存在"));
        m_applies.append({account->uid, to, request.param(QStringLiteral("greet"))});
        return Reply::success();
    });

    m_http.setHandler(suffixed("/chat/createGroup"), [this](const RecordedRequest& request) {
        const auto account = accountOf(request);
        if (!account) return contactsSignedOut();
        Group group;
        // The group id is taken before the members are checked, so a rejected request still uses
        // an id up.
        group.groupid = m_nextGroupId++;
        group.name = request.param(QStringLiteral("name"));
        if (group.name.isEmpty()) group.name = QStringLiteral("群聊");
        group.members.append(account->uid);
        const QStringList uids =
            request.param(QStringLiteral("uidList")).split(u',', Qt::SkipEmptyParts);
        // The creator comes first and duplicate uids are skipped. The first unknown uid fails the
        // whole request before the group or any link is stored. An empty uidList makes a group of
        // the creator alone.
        for (const QString& text : uids) {
            const qint64 uid = text.toLongLong();
            if (!person(uid)) return Reply::failure(QStringLiteral("成员不存在：") + text);
            if (!group.members.contains(uid)) group.members.append(uid);
        }
        m_groups.append(group);
        const QString conversation = QStringLiteral("g:%1").arg(group.groupid);
        // Chat links are made only for members who are the demo or the lilei account.
        for (qint64 member : std::as_const(group.members))
            if (member == demo().uid || member == lilei().uid)
                m_links.append(
                    {m_nextChatLinkId++, member, conversation, group.groupid, true, 0, 0, 0});
        // Every member's chat list has the group from now on.
        noticeChatListChanged(group.members, group.groupid);
        return Reply::success(QJsonObject{{"groupid", group.groupid}});
    });

    m_http.setHandler(contactsApi("/chat/actChat"), [this](const RecordedRequest& request) {
        const auto account = accountOf(request);
        if (!account) return contactsSignedOut();
        const qint64 touid = numberParam(request, "touid");
        const qint64 groupid = numberParam(request, "groupid");
        // An existing link wins. A positive groupid matches a group link, and a positive touid
        // matches a one-to-one link.
        for (const Link& link : std::as_const(m_links)) {
            if (link.owner != account->uid) continue;
            if ((groupid > 0 && link.group && link.bizid == groupid) ||
                (touid > 0 && !link.group && link.bizid == touid))
                return Reply::success(sessionRow(link));
        }
        // A one-to-one chat starts when first opened; a group's chat exists
        // from its creation.
        if (touid > 0 && touid != account->uid && person(touid))
            return Reply::success(sessionRow(privateLink(account->uid, touid)));
        // This success without data covers a group the caller has no link to, the caller's own
        // uid, an unknown user and a request with neither id.
        return Reply::success();
    });
}

// Sends 738 to every open connection of each listed member, passing bizdata through unchanged. A
// member with no open connection gets nothing.
void DemoWorld::noticeChatListChanged(const QList<qint64>& members, const QJsonValue& bizdata) {
    // 738 with a code that is none of the app lock's: the client reloads its
    // chat list.
    constexpr int kChatListChanged = 1;
    for (const qint64 member : members)
        for (const int connectionId : openConnectionsOf(member))
            m_im.pushTo(connectionId, 738,
                        QJsonObject{{"code", kChatListChanged}, {"bizdata", bizdata}});
}

} // namespace fakezorq
