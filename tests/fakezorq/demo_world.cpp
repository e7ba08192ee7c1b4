/*
 * Builds a small scripted chat world on top of the fake HTTP and IM servers for tests. The
 * constructor seeds the two accounts, each member's chat links, the groups and a message history.
 * install() then registers the HTTP routes and connects IM frames to onFrame. m_links holds one
 * Link per member and conversation and carries unread counts. m_history holds each conversation's
 * messages oldest first, and m_nextMid numbers messages for seeding, delivery and pats alike. HTTP
 * callers are identified by their session cookie and sockets by the cookie parameter of their
 * opening request; chat frames go through deliver(), history requests through answerHistory().
 */
#include "fakezorq/demo_world.h"

#include "fakezorq/demo_pictures.h"
#include "fakezorq/fake_zorq.h"
#include "fakezorq/fake_zorq_ws.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace fakezorq {

namespace {

// Group ids; groupKey turns them into the "g:<id>" keys shared by m_history and
// Link::conversation.
constexpr qint64 kGroupTeam = 20001;
constexpr qint64 kGroupHiking = 20002;

// Every route lives under "/myzorq", e.g. api("/login") gives "/myzorq/login".
QString api(const char* path) {
    return QStringLiteral("/myzorq") + QLatin1StringView(path);
}

// The smaller uid goes first, so pair(10002, 10001) and pair(10001, 10002) both give
// "p:10001:10002" and both members index the same history.
QString pair(qint64 a, qint64 b) {
    return QStringLiteral("p:%1:%2").arg(std::min(a, b)).arg(std::max(a, b));
}

QString groupKey(qint64 groupid) {
    return QStringLiteral("g:%1").arg(groupid);
}

// Same "yyyy-MM-dd HH:mm:ss" form as the seeded "t" values, in local time.
QString nowText() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Splits the Cookie header on ';' and returns the value of the first trimmed part that starts with
// the cookie name and '='; "a=1; zorq_session=abc" gives "abc". With no such part the result is
// empty and matches no account.
QByteArray tokenOf(const RecordedRequest& request) {
    const QByteArray prefix = QByteArray(DemoWorld::kCookieName) + '=';
    for (const QByteArray& part : request.header("Cookie").split(';'))
        if (part.trimmed().startsWith(prefix)) return part.trimmed().mid(prefix.size());
    return {};
}

// Compact JSON text, used as the "c" content of non-text messages.
QString json(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

// Seeding happens here, but nothing answers until install() is called.
DemoWorld::DemoWorld(FakeZorq& http, FakeZorqIM& im, QObject* parent)
    : QObject(parent)
    , m_http(http)
    , m_im(im) {
    seed();
}

DemoWorld::Account DemoWorld::demo() {
    return {10001, QStringLiteral("demo"), QStringLiteral("demo123"), QStringLiteral("演示用户"),
            QStringLiteral("demo-session-token")};
}

DemoWorld::Account DemoWorld::lilei() {
    return {10002, QStringLiteral("lilei"), QStringLiteral("lilei123"), QStringLiteral("李雷"),
            QStringLiteral("lilei-session-token")};
}

// Mirrors the chatlinkids seeded in seed(): demo sees the team group as 102 and lilei sees it as
// 202. Any uid other than demo's is answered as lilei's view, so the hiking group gives 0 for it.
// Unknown conversations also give 0.
qint64 DemoWorld::chatOf(qint64 uid, const QString& conversation) {
    const bool isDemo = uid == demo().uid;
    if (conversation == pair(demo().uid, lilei().uid)) return isDemo ? 101 : 201;
    if (conversation == groupKey(kGroupTeam)) return isDemo ? 102 : 202;
    if (conversation == groupKey(kGroupHiking)) return isDemo ? 103 : 0;
    return 0;
}

// value() yields an empty list for an unknown conversation, so the result is 0 and nothing is
// inserted.
int DemoWorld::historySize(const QString& conversation) const {
    return int(m_history.value(conversation).size());
}

// The accounts go into the settings first, so password checks at login know them.
void DemoWorld::seed() {
    for (const Account& account : {demo(), lilei()})
        m_settings.addAccount(
            {account.uid, account.loginname, account.password, account.nick, account.token});
    const qint64 me = demo().uid;
    const qint64 peer = lilei().uid;
    const QString chat = pair(me, peer);
    // Fields in declaration order: chatlinkid, owner, conversation, bizid, group, unread, top.
    // Demo's private chat starts with 2 unread and the team group is pinned. Lilei has no hiking
    // link, matching that group's member list.
    m_links = {
        {101, me, chat, peer, false, 2, 0},
        {102, me, groupKey(kGroupTeam), kGroupTeam, true, 0, 1},
        {103, me, groupKey(kGroupHiking), kGroupHiking, true, 0, 0},
        {201, peer, chat, me, false, 0, 0},
        {202, peer, groupKey(kGroupTeam), kGroupTeam, true, 1, 0},
    };
    m_groups = {
        {kGroupTeam, QStringLiteral("Kivo 体验群"), {me, peer}},
        {kGroupHiking, QStringLiteral("周末徒步"), {me}},
    };
    // Thirty texts first, so that the chat has more than one page.
    for (int i = 1; i <= 30; ++i)
        addMessage(chat, i % 2 ? peer : me, 1, QStringLiteral("第 %1 条消息").arg(i),
                   QStringLiteral("2024-05-01 09:%1:00").arg(i, 2, 10, QLatin1Char('0')));
    // The private chat was seeded first, so its 30 texts take mids 5001..5030 (odd i from lilei).
    // Kinds 6, 3 and 4 follow as 5031..5033; they match the kinds the image, file and audio upload
    // routes produce. Ending on a text makes the chat list show a resume.
    addMessage(chat, peer, 6,
               json({{"url", "/demo/images/lake.jpg"}, {"width", 800}, {"height", 600}}),
               QStringLiteral("2024-05-02 10:00:00"));
    addMessage(
        chat, me, 3,
        json({{"url", "/demo/files/plan.pdf"}, {"filename", "周末计划.pdf"}, {"size", 48213}}),
        QStringLiteral("2024-05-02 10:01:00"));
    addMessage(chat, peer, 4, json({{"url", "/demo/voice/hi.m4a"}, {"seconds", 4}}),
               QStringLiteral("2024-05-02 10:02:00"));
    addMessage(chat, peer, 1, QStringLiteral("周六一起去爬山吗？"),
               QStringLiteral("2024-05-02 10:03:00"));

    // The team group ends on a kind-5 video, so its chat-list row gets no msgresume.
    const QString team = groupKey(kGroupTeam);
    addMessage(team, peer, 1, QStringLiteral("欢迎加入 Kivo 体验群"),
               QStringLiteral("2024-05-01 08:00:00"));
    addMessage(team, me, 1, QStringLiteral("大家好！"), QStringLiteral("2024-05-01 08:01:00"));
    addMessage(team, peer, 5,
               json({{"url", "/demo/video/intro.mp4"}, {"coverurl", "/demo/video/intro.jpg"}}),
               QStringLiteral("2024-05-03 12:00:00"));

    // An official account's card and one of its articles, shared in a chat.
    addMessage(groupKey(kGroupHiking), peer, 9, json(DemoOfficialAccounts::accountCard()),
               QStringLiteral("2024-04-28 18:00:00"));
    // Kind 9 cards whose content comes from DemoOfficialAccounts.
    addMessage(groupKey(kGroupHiking), peer, 9, json(DemoOfficialAccounts::articleCard()),
               QStringLiteral("2024-04-28 18:01:00"));
    // The last seeded hiking message is demo's text.
    addMessage(groupKey(kGroupHiking), me, 1, QStringLiteral("路线已更新"),
               QStringLiteral("2024-04-28 18:30:00"));
}

// Seeded messages share m_nextMid with deliver(), so live messages always get higher mids than
// seeded ones. Any uid other than demo's gets lilei's nick.
void DemoWorld::addMessage(const QString& conversation, qint64 uid, qint64 ct, const QString& c,
                           const QString& t) {
    const Account sender = uid == demo().uid ? demo() : lilei();
    QJsonObject message{{"mid", ++m_nextMid}, {"uid", uid}, {"f", uid}, {"nick", sender.nick},
                        {"ct", ct},           {"c", c},     {"t", t}};
    // Group messages carry their group id, parsed from after "g:": "g:20001" gives 20001. Private
    // messages get no "g".
    if (conversation.startsWith(u'g'))
        message.insert(QStringLiteral("g"), conversation.mid(2).toLongLong());
    m_history[conversation].append(message);
}

// Compares against both fixed tokens in turn; nullopt when neither matches.
std::optional<DemoWorld::Account> DemoWorld::accountOfToken(const QByteArray& token) const {
    for (const Account& account : {demo(), lilei()})
        if (token == account.token.toUtf8()) return account;
    return std::nullopt;
}

// chatmode is 2 for groups and 1 otherwise. bizid is the peer's uid or the group id. The
// last-message fields come from the newest history entry; msgresume is only filled when that entry
// is text (ct 1).
QJsonObject DemoWorld::sessionRow(const Link& link) const {
    QJsonObject row{{"chatlinkid", link.chatlinkid}, {"chatmode", link.group ? 2 : 1},
                    {"bizid", link.bizid},           {"notreadcount", link.unread},
                    {"topflag", link.top},           {"msgfreeflag", link.muted}};
    row.insert(QStringLiteral("name"), nameOf(link));
    const QList<QJsonObject> history = m_history.value(link.conversation);
    if (!history.isEmpty()) {
        const QJsonObject& last = history.last();
        row.insert(QStringLiteral("lastmsgid"), last.value(QLatin1StringView("mid")));
        row.insert(QStringLiteral("sendtime"), last.value(QLatin1StringView("t")));
        row.insert(QStringLiteral("ct"), last.value(QLatin1StringView("ct")));
        if (last.value(QLatin1StringView("ct")).toInteger() == 1)
            row.insert(QStringLiteral("msgresume"), last.value(QLatin1StringView("c")));
    }
    return row;
}

// Echoing is off, so the notices members receive are the ones deliver() pushes.
void DemoWorld::install() {
    m_im.setEchoChats(false);
    // The pictures the demo chats show; the client finds them here once the
    // resource address names this server.
    installDemoPictures(
        m_http, {QStringLiteral("/demo/images/lake.jpg"), QStringLiteral("/demo/video/intro.jpg")});
    // Advertises the cookie name that tokenOf and accountOfConnection look for.
    m_http.setReply(api("/config/base"),
                    Reply::success(QJsonObject{{"session_cookie_name", kCookieName},
                                               {"im_heartbeat_timeout", 30},
                                               {"zorqim_title", "Kivo demo"}}));
    // When a loginname matches but its password does not, the loop breaks instead of trying
    // further accounts. Both that case and an unknown name give the same failure. Success sets the
    // account's token as the session cookie.
    m_http.setHandler(api("/login"), [this](const RecordedRequest& request) {
        const QString name = request.param(QStringLiteral("loginname"));
        const QString pd5 = request.param(QStringLiteral("pd5"));
        for (const Account& account : {demo(), lilei()}) {
            if (name != account.loginname) continue;
            // Either password form of the account's current password.
            if (!m_settings.passwordMatches(account.uid, pd5)) break;
            Reply accepted = Reply::success();
            accepted.withCookie(kCookieName, account.token.toUtf8(), "Path=/; HttpOnly");
            return accepted;
        }
        return Reply::failure(QStringLiteral("用户名或密码错误"));
    });
    // Same lookup as accountOf, captured by value in the route lambdas.
    auto signedIn = [this](const RecordedRequest& request) {
        return accountOfToken(tokenOf(request));
    };
    m_settings.install(m_http, [this](const RecordedRequest& request) -> std::optional<qint64> {
        if (const auto account = accountOf(request)) return account->uid;
        return std::nullopt;
    });
    // Without a valid cookie the answer is envelope(false, 1001). Otherwise only the caller's own
    // links are listed, in m_links order.
    m_http.setHandler(api("/chat/list"), [this, signedIn](const RecordedRequest& request) {
        const auto account = signedIn(request);
        if (!account) return Reply::envelope(false, 1001, QStringLiteral("未登录"));
        QJsonArray rows;
        for (const Link& link : std::as_const(m_links))
            if (link.owner == account->uid) rows.append(sessionRow(link));
        return Reply::success(rows);
    });
    // The IM host and port are read once, when install() runs.
    m_http.setReply(api("/im/imserver"),
                    Reply::success(QJsonObject{{"ip", m_im.host()}, {"port", int(m_im.port())}}));
    // The app lock always reports unlocked, under both path forms.
    for (const char* path : {"/user/appLock/status.zorq_x", "/user/appLock/status"})
        m_http.setReply(api(path),
                        Reply::success(QJsonObject{{"locked", 0}, {"unlockRequested", 0}}));
    for (const char* path :
         {"/user/appLock/reportLock.zorq_x", "/user/appLock/requestUnlock.zorq_x",
          "/user/appLock/reportLock", "/user/appLock/requestUnlock"})
        m_http.setReply(api(path), Reply::success());
    m_http.setReply(api("/logout"), Reply::success());
    m_http.setReply(api("/sys/version.zorq_x"), Reply::success(QJsonObject{{"updateflag", 0}}));
    installReading();
    installMessageRoutes();
    installChatOperations();
    installContacts();
    installQRLogin();
    installMoney();
    // Every service below resolves its caller from the session cookie; an unsigned request gives
    // nullopt.
    const auto viewerOf = [this](const RecordedRequest& request) -> std::optional<qint64> {
        if (const auto account = accountOf(request)) return account->uid;
        return std::nullopt;
    };
    m_feeds.install(m_http, viewerOf);
    m_uploads.install(m_http, viewerOf);
    m_officialAccounts.install(m_http, viewerOf);
    m_miniPrograms.install(m_http, [this](const RecordedRequest& r) -> std::optional<QString> {
        if (const auto account = accountOf(r)) return account->nick;
        return std::nullopt;
    });
    m_emotions.install(m_http, viewerOf);
    // UniqueConnection keeps a second install() from connecting onFrame twice, which would handle
    // every frame twice.
    connect(&m_im, &FakeZorqIM::frameReceived, this, &DemoWorld::onFrame, Qt::UniqueConnection);
}

std::optional<DemoWorld::Account> DemoWorld::accountOf(const RecordedRequest& request) const {
    return accountOfToken(tokenOf(request));
}

// The pointer points into m_links. The handlers below copy the Link before calling deliver(),
// which writes to m_links.
const DemoWorld::Link* DemoWorld::linkOf(qint64 owner, qint64 chatlinkid) const {
    for (const Link& link : m_links)
        if (link.owner == owner && link.chatlinkid == chatlinkid) return &link;
    return nullptr;
}

void DemoWorld::installMessageRoutes() {
    auto signedIn = [this](const RecordedRequest& request) {
        return accountOfToken(tokenOf(request));
    };
    // An upload becomes a message of its kind, delivered like a typed one.
    const QList<QPair<const char*, int>> uploads{
        {"/chat/img", 6}, {"/chat/video", 5}, {"/chat/file", 3}, {"/chat/audio", 4}};
    // The kind is copied into a plain int because a structured binding cannot be captured by a
    // lambda before C++20.
    for (const auto& [path, ct] : uploads) {
        const int kind = ct;
        m_http.setHandler(api(path), [this, signedIn, kind](const RecordedRequest& request) {
            const auto account = signedIn(request);
            if (!account) return Reply::envelope(false, 1001, QStringLiteral("未登录"));
            // A missing or non-numeric chatlinkid reads as 0, finds no link, and the request
            // fails.
            const QMap<QString, QString> fields = request.multipartFields();
            const Link* link =
                linkOf(account->uid, fields.value(QStringLiteral("chatlinkid")).toLongLong());
            if (!link) return Reply::failure(QStringLiteral("会话不存在"));
            QString fileName;
            qint64 size = 0;
            // The last part that carries a file name wins and its byte count becomes the size.
            // With no file part the name is empty and the size is 0.
            for (const MultipartPart& part : request.multipartParts()) {
                if (!part.fileName) continue;
                fileName = *part.fileName;
                size = part.data.size();
            }
            // m_nextMid + 1 is the mid deliver() assigns next. With m_nextMid at 5040 the url is
            // "/upload/5041/<name>" and the message gets mid 5041.
            const QString url = QStringLiteral("/upload/%1/%2").arg(m_nextMid + 1).arg(fileName);
            QJsonObject content{{"url", url}, {"size", size}, {"filename", fileName}};
            // Only voice (kind 4) carries a duration, taken from the "seconds" field.
            if (kind == 4)
                content.insert(QStringLiteral("seconds"),
                               fields.value(QStringLiteral("seconds")).toInt());
            const Link target = *link;
            // No socket sent this, hence connection 0. The request code is 606 for groups and 602
            // otherwise, and deliver() pushes that code plus one.
            deliver(0, target, *account,
                    QJsonObject{{"ct", kind},
                                {"c", QString::fromUtf8(
                                          QJsonDocument(content).toJson(QJsonDocument::Compact))}},
                    target.group ? 606 : 602);
            return Reply::success(QJsonObject{{"url", url}});
        });
    }
    // Stickers become kind 15; missing numeric params read as 0.
    m_http.setHandler(
        api("/chat/emotion.zorq_x"), [this, signedIn](const RecordedRequest& request) {
            const auto account = signedIn(request);
            if (!account) return Reply::envelope(false, 1001, QStringLiteral("未登录"));
            const Link* link =
                linkOf(account->uid, request.param(QStringLiteral("chatlinkid")).toLongLong());
            if (!link) return Reply::failure(QStringLiteral("会话不存在"));
            const QJsonObject content{{"type", request.param(QStringLiteral("type")).toInt()},
                                      {"emotion", request.param(QStringLiteral("emotion"))},
                                      {"width", request.param(QStringLiteral("width")).toInt()},
                                      {"height", request.param(QStringLiteral("height")).toInt()}};
            const Link target = *link;
            deliver(0, target, *account,
                    QJsonObject{{"ct", 15},
                                {"c", QString::fromUtf8(
                                          QJsonDocument(content).toJson(QJsonDocument::Compact))}},
                    target.group ? 606 : 602);
            return Reply::success();
        });
    // These operations only acknowledge; no stored message changes.
    for (const char* path : {"/chat/msgOper.zorq_x", "/chat/msgForward.zorq_x"})
        m_http.setReply(api(path), Reply::success());
    // A pat uses up a mid without storing a message, so the next delivered message skips one
    // number. The mid is returned as a string.
    m_http.setHandler(api("/chat/patPat.zorq_x"), [this](const RecordedRequest& request) {
        const qint64 mid = ++m_nextMid;
        return Reply::success(QJsonObject{
            {"text", QStringLiteral("你拍了拍「%1」").arg(request.param(QStringLiteral("touid")))},
            {"mid", QString::number(mid)}});
    });
}

void DemoWorld::installMoney() {
    auto viewerOf = [this](const RecordedRequest& request) -> std::optional<qint64> {
        if (const auto account = accountOf(request)) return account->uid;
        return std::nullopt;
    };
    // A private chat reports the peer's uid; a group reports 0.
    auto chatOf = [this](qint64 uid, qint64 chatlinkid) -> std::optional<DemoMoney::ChatOf> {
        const Link* link = linkOf(uid, chatlinkid);
        if (!link) return std::nullopt;
        return DemoMoney::ChatOf{link->group, link->group ? 0 : link->bizid};
    };
    // Payments into an unknown chat are dropped silently. The sender is demo for demo's uid and
    // lilei for any other.
    auto deliverPaid = [this](qint64 uid, qint64 chatlinkid, int ct, const QJsonObject& content) {
        const Link* link = linkOf(uid, chatlinkid);
        if (!link) return;
        const Link target = *link;
        deliver(0, target, uid == demo().uid ? demo() : lilei(),
                QJsonObject{{"ct", ct}, {"c", json(content)}}, target.group ? 606 : 602);
    };
    m_money.install(m_http, viewerOf, chatOf, deliverPaid);
}

// Meant to run after the constructor's seeding. The packet messages are appended after the
// existing history, so their mids follow the seeded ones whatever their times say.
void DemoWorld::seedMoney() {
    const qint64 me = demo().uid;
    const qint64 peer = lilei().uid;
    using Packet = DemoMoney::Packet;
    using Claim = DemoMoney::Claim;
    // The content and sender are read before the packet is moved into m_money; after the move the
    // packet may no longer hold them.
    auto place = [this](const QString& conversation, Packet packet, const QString& time) {
        packet.createTime = time;
        const QJsonObject content = DemoMoney::packetContent(packet);
        const qint64 sender = packet.sender;
        m_money.addPacket(std::move(packet));
        addMessage(conversation, sender, 12, json(content), time);
    };

    Packet lucky{QString::fromLatin1(kLuckyGroupPacket),
                 peer,
                 lilei().nick,
                 2,
                 2,
                 2000,
                 5,
                 QStringLiteral("周末快乐"),
                 false,
                 {},
                 {},
                 {}};
    // Each claimer takes the first remaining share. The claim time uses the claim count before
    // appending, giving "12:01:00", "12:02:00" and "12:03:00".
    lucky.shares = DemoMoney::luckyShares(lucky.serial, lucky.totalFen, lucky.count);
    const QList<QPair<qint64, QString>> claimers{
        {10003, QStringLiteral("韩梅梅")}, {10004, QStringLiteral("王芳")}, {peer, lilei().nick}};
    for (const auto& [uid, nick] : claimers)
        lucky.claims.append(
            Claim{uid, nick, lucky.shares.takeFirst(),
                  QStringLiteral("2024-05-03 12:0%1:00").arg(lucky.claims.size() + 1)});
    place(groupKey(kGroupTeam), lucky, QStringLiteral("2024-05-03 12:00:00"));

    // Sent by demo into the team group, with one claim by lilei.
    Packet own{QString::fromLatin1(kOwnPacket), me,    demo().nick, 1,          2, 300, 3,
               QStringLiteral("辛苦了"),        false, {},          {100, 100}, {}};
    own.claims.append(Claim{peer, lilei().nick, 100, QStringLiteral("2024-05-03 13:05:00")});
    place(groupKey(kGroupTeam), own, QStringLiteral("2024-05-03 13:00:00"));

    // Lilei's packet in the private chat with demo; it has no claims yet.
    Packet single{QString::fromLatin1(kPrivatePacket),  peer,  lilei().nick, 1,     1, 666, 1,
                  QStringLiteral("恭喜发财，大吉大利"), false, {},           {666}, {}};
    place(pair(me, peer), single, QStringLiteral("2024-05-02 10:04:00"));

    Packet expired{QString::fromLatin1(kExpiredPacket), peer, lilei().nick, 1,          2, 400, 4,
                   QStringLiteral("出发前的红包"),      true, {},           {100, 100}, {}};
    expired.claims.append(
        Claim{10003, QStringLiteral("韩梅梅"), 100, QStringLiteral("2024-04-27 09:00:00")});
    // Claimed by others only, so that demo's envelope shows it expired.
    expired.claims.append(
        Claim{10004, QStringLiteral("王芳"), 100, QStringLiteral("2024-04-27 09:01:00")});
    place(groupKey(kGroupHiking), expired, QStringLiteral("2024-04-28 18:40:00"));
}

// operator[] creates the entry when it is missing, so a test can script a code before issue()
// hands it out. The message stays until it is set again.
void DemoWorld::setQRState(const QString& uuid, QRState state,
                           const std::optional<QString>& message) {
    QRCode& code = m_qrCodes[uuid];
    code.state = state;
    code.message = message;
}

// Stores the token the next check hands out as a cookie; any scripted message is kept.
void DemoWorld::approveQRCode(const QString& uuid, const Account& account) {
    QRCode& code = m_qrCodes[uuid];
    code.state = QRState::approved;
    code.token = account.token;
}

// Codes "demo-qr-<n>"; a check answers {status} with 0 waiting, 1 scanned,
// 2 approved (with the account's session cookie), 3 expired.
void DemoWorld::installQRLogin() {
    // Codes are numbered in fetch order, so the first is "demo-qr-1". An entry that already exists
    // keeps its scripted state.
    auto issue = [this](const RecordedRequest&) {
        const QString uuid = QStringLiteral("demo-qr-%1").arg(m_qrOrder.size() + 1);
        m_qrOrder.append(uuid);
        // A test may have scripted the code before it was fetched.
        if (!m_qrCodes.contains(uuid)) m_qrCodes.insert(uuid, QRCode());
        return Reply::success(
            QJsonObject{{"uuid", uuid}, {"qrcode", QStringLiteral("zorqim://weblogin/") + uuid}});
    };
    // An unknown uuid fails. A known one answers with the state's number and the scripted message.
    // Only an approved code adds the account's session cookie, which signs the polling client in.
    auto check = [this](const RecordedRequest& request) {
        const QString uuid = request.param(QStringLiteral("uuid"));
        const auto found = m_qrCodes.constFind(uuid);
        if (found == m_qrCodes.cend()) return Reply::failure(QStringLiteral("二维码已过期"));
        int status = 0;
        switch (found->state) {
        case QRState::waiting:
            break;
        case QRState::scanned:
            status = 1;
            break;
        case QRState::approved:
            status = 2;
            break;
        case QRState::expired:
            status = 3;
            break;
        }
        Reply reply = Reply::envelope(true, 0, found->message, QJsonObject{{"status", status}});
        if (found->state == QRState::approved)
            reply.withCookie(kCookieName, found->token.toUtf8(), "Path=/; HttpOnly");
        return reply;
    };
    for (const char* path : {"/login/qrcode.zorq_x", "/login/qrcode"})
        m_http.setHandler(api(path), issue);
    for (const char* path : {"/login/qrcode/check.zorq_x", "/login/qrcode/check"})
        m_http.setHandler(api(path), check);
}

// Other codes are ignored. The JSON body starts after the frame's first five bytes. Frames from
// sockets whose opening cookie names no account are dropped.
void DemoWorld::onFrame(int connectionId, const WsFrame& frame) {
    const int code = frame.code();
    if (code != 602 && code != 606 && code != 604 && code != 620 && code != 710) return;
    const QJsonObject body = QJsonDocument::fromJson(frame.bytes.mid(5)).object();
    const auto account = accountOfConnection(connectionId);
    if (!account) return;
    if (code == 710) {
        applySessionOper(connectionId, *account, body);
        return;
    }
    // chatlinkid is read as a string; a numeric value reads as 0 and matches no link.
    const qint64 chat = body.value(QLatin1StringView("chatlinkid")).toString().toLongLong();
    for (const Link& link : std::as_const(m_links)) {
        if (link.owner != account->uid || link.chatlinkid != chat) continue;
        // History requests are answered with the request code plus one, e.g. 604 gives 605, unless
        // answering is switched off.
        if (code == 604 || code == 620) {
            if (m_answerHistory) answerHistory(connectionId, link, body, code + 1);
        } else {
            deliver(connectionId, link, *account, body, code);
        }
        return;
    }
}

// Treats connection ids as 1-based positions in connections(). The id check rejects a position
// that holds a different connection.
std::optional<DemoWorld::Account> DemoWorld::accountOfConnection(int connectionId) const {
    const WsConnection connection = m_im.connections().value(connectionId - 1);
    if (connection.id != connectionId) return std::nullopt;
    return accountOfToken(connection.opening.param(QString::fromLatin1(kCookieName)).toUtf8());
}

// Collects every open socket whose opening cookie maps to uid, so an account signed in twice gets
// both ids.
QList<int> DemoWorld::openConnectionsOf(qint64 uid) const {
    QList<int> ids;
    for (const WsConnection& connection : m_im.connections()) {
        if (!connection.isOpen()) continue;
        const auto account =
            accountOfToken(connection.opening.param(QString::fromLatin1(kCookieName)).toUtf8());
        if (account && account->uid == uid) ids.append(connection.id);
    }
    return ids;
}

void DemoWorld::answerHistory(int connectionId, const Link& link, const QJsonObject& body,
                              int code) {
    // A copy, so trimming it leaves the stored history whole.
    QList<QJsonObject> history = m_history[link.conversation];
    // A cleared chat serves nothing from before its clearing.
    history.removeIf([&link](const QJsonObject& message) {
        return message.value(QLatin1StringView("mid")).toInteger() <= link.clearedThroughMid;
    });
    // Without startmid the page ends at the newest message. Otherwise it ends before the first
    // message whose mid is at least startmid. In the seeded private chat (mids 5001..5034) a first
    // request sends indices 33..14 with lastPage false. The next request with startmid "5015" gets
    // end 14 and sends 13..0 with lastPage true.
    const QString start = body.value(QLatin1StringView("startmid")).toString();
    qsizetype end = history.size();
    if (!start.isEmpty()) {
        const qint64 startMid = start.toLongLong();
        end = 0;
        while (end < history.size() &&
               history.at(end).value(QLatin1StringView("mid")).toInteger() < startMid)
            ++end;
    }
    const qsizetype begin = std::max<qsizetype>(0, end - kPageSize);
    QJsonArray data; // newest first
    for (qsizetype i = end - 1; i >= begin; --i) {
        QJsonObject message = history.at(i);
        message.insert(QStringLiteral("chatlinkid"), link.chatlinkid);
        data.append(message);
    }
    m_im.pushTo(
        connectionId, code,
        QJsonObject{{"chatlinkid", link.chatlinkid}, {"lastPage", begin == 0}, {"data", data}});
}

// The client's chatlinkid, mid, time and sender fields are replaced by the server's; ct defaults
// to 1 (text).
void DemoWorld::deliver(int fromConnection, const Link& link, const Account& sender,
                        QJsonObject body, int requestCode) {
    body.remove(QStringLiteral("chatlinkid"));
    body.insert(QStringLiteral("mid"), ++m_nextMid);
    body.insert(QStringLiteral("t"), nowText());
    body.insert(QStringLiteral("uid"), sender.uid);
    body.insert(QStringLiteral("f"), sender.uid);
    body.insert(QStringLiteral("nick"), sender.nick);
    if (!body.contains(QStringLiteral("ct"))) body.insert(QStringLiteral("ct"), 1);
    // A member looking at the chat reads the message as it arrives; the
    // others find it unread. A one-to-one message carries whether its one
    // reader has read it.
    QSet<qint64> readers;
    // Readers are the other members who have a socket inside this chat right now.
    for (const Link& other : std::as_const(m_links))
        if (other.conversation == link.conversation && other.owner != sender.uid &&
            isInChat(other.owner, other.chatlinkid))
            readers.insert(other.owner);
    if (!link.group) body.insert(QStringLiteral("readflag"), readers.isEmpty() ? 0 : 1);
    m_history[link.conversation].append(body);

    // Notices use the request code plus one, e.g. 602 gives 603.
    const int notice = requestCode + 1;
    // The sender's own links are also pushed, so the sender's sockets receive the stored copy with
    // its new mid. Only non-senders who are not reading gain an unread.
    for (Link& other : m_links) {
        if (other.conversation != link.conversation) continue;
        if (other.owner != sender.uid && !readers.contains(other.owner)) ++other.unread;
        QJsonObject copy = body;
        copy.insert(QStringLiteral("chatlinkid"), other.chatlinkid);
        for (const int connectionId : openConnectionsOf(other.owner))
            m_im.pushTo(connectionId, notice, copy);
    }
    Q_UNUSED(fromConnection);
}

} // namespace fakezorq
