/*
 * Fakes the official-account part of the demo server: accounts, their articles, comments, likes,
 * follows, menus and a per-viewer conversation with each account. The constructor seeds four
 * accounts, six articles, two comments on the document article and one follow. install() serves
 * the pictures from picturePaths() and registers one handler per route on FakeZorq. Each handler
 * first resolves the viewer through viewerOf and answers the signed-out envelope when there is
 * none. The handlers then read and change shared state held on this object: m_follows per viewer,
 * each article's views, likers and comments, and m_sent per viewer and account.
 */
#include "fakezorq/demo_official_accounts.h"

#include "fakezorq/demo_pictures.h"
#include "fakezorq/fake_zorq.h"

#include <QDateTime>

namespace fakezorq {

namespace {

// Builds a route from a bare path, e.g. "/mp/app/detail" becomes "/myzorq/mp/app/detail.zorq_x",
// so every handler below uses one naming scheme.
QString oaRoute(const char* path) {
    return QStringLiteral("/myzorq") + QLatin1StringView(path) + QStringLiteral(".zorq_x");
}

// Reads a request parameter as a number; toLongLong gives 0 for a value that is not a number.
qint64 oaNumber(const RecordedRequest& request, const char* name) {
    return request.param(QString::fromLatin1(name)).toLongLong();
}

// The shared answer for a request with no viewer: an unsuccessful envelope with code 1001.
Reply oaSignedOut() {
    return Reply::envelope(false, 1001, QStringLiteral("未登录"));
}

// The one avatar path per account, e.g. mpId 7 gives "/demo/mp/avatar-7.png". Account JSON,
// article fields, accountCard and picturePaths all use it, so every avatar a client is handed is
// also served.
QString avatarOf(qint64 mpId) {
    return QStringLiteral("/demo/mp/avatar-%1.png").arg(mpId);
}

// A plain text entry of a conversation feed; `mine` picks both the msgType and the flag, telling
// the viewer's own messages from the account's.
QJsonObject feedText(qint64 id, const QString& text, bool mine) {
    return QJsonObject{
        {"id", id}, {"msgType", mine ? "user_text" : "mp_text"}, {"text", text}, {"mine", mine}};
}

} // namespace

// The hiking account is seeded without an intro, so accountJson leaves the intro key out for it
// and scan info would send an empty string.
DemoOfficialAccounts::DemoOfficialAccounts() {
    m_accounts = {
        {kOfficial, QStringLiteral("Kivo 官方"),
         QStringLiteral("Kivo 的产品动态、版本更新与使用技巧"), 2, true, 12800,
         QStringLiteral("kivo_official")},
        {kHiking, QStringLiteral("周末徒步指南"), std::nullopt, 1, false, 356,
         QStringLiteral("hiking_guide")},
        {kMiniHelper, QStringLiteral("小程序助手"), QStringLiteral("小程序运营与上新提醒"), 2,
         false, 90, QStringLiteral("mini_helper")},
        {kFood, QStringLiteral("城市美食地图"), QStringLiteral("每周一家小店，吃遍城市角落"), 1,
         false, 2048, QStringLiteral("food_map")},
    };
    const QString officialName = QStringLiteral("Kivo 官方");
    const QString hikingName = QStringLiteral("周末徒步指南");
    // Stamps the owner's id, name and avatar into every article's fields, so articleJson can
    // return the fields as they are. The Article starts with the given views and base likes and
    // two empty members. The append order is the order of the discover list and of each account's
    // feed.
    auto add = [this](qint64 id, qint64 mpId, const QString& mpName, QJsonObject fields,
                      qint64 views, qint64 likes) {
        fields.insert(QStringLiteral("id"), id);
        fields.insert(QStringLiteral("mpId"), mpId);
        fields.insert(QStringLiteral("mpName"), mpName);
        fields.insert(QStringLiteral("mpAvatar"), avatarOf(mpId));
        m_articles.append(Article{id, mpId, fields, views, likes, {}, {}});
    };
    // The seeded articles cover contentType 1, 2, 3, 4 and 0, and a second 2. Shapes differ by
    // type: the audio article keeps its media path in content and HTML in its summary, while the
    // image and video ones use mediaUrl.
    add(kDocumentArticle, kOfficial, officialName,
        {{"title", "Kivo 桌面版正式发布"},
         {"summary", "全新的桌面体验：公众号、文章与评论"},
         {"cover", "/demo/mp/cover-3001.jpg"},
         {"contentType", 1},
         {"createTime", "2024-05-06 09:00"},
         {"content",
          "<p>Kivo "
          "桌面版今天正式发布。</p><p>这一版带来了<b>公众号</b>：关注、阅读文章、点赞和评论，"
          "也可以直接和公众号对话。</p><img src=\"/demo/mp/body-3001.jpg\">"
          "<h3>更快的消息列表</h3><p>一万条消息也能顺畅滚动。</p>"
          "<p>更多介绍请访问 <a href=\"https://kivo.example/news\">官网</a>。</p>"}},
        1520, 36);
    add(kImageArticle, kOfficial, officialName,
        {{"title", "湖边的周末"},
         {"summary", "用户投稿的一张照片"},
         {"contentType", 2},
         {"mediaUrl", "/demo/mp/photo-3002.jpg"},
         {"createTime", "2024-05-04 18:20"}},
        830, 12);
    add(kVideoArticle, kOfficial, officialName,
        {{"title", "三分钟看懂新功能"},
         {"summary", "从登录到发出第一条消息"},
         {"contentType", 3},
         {"mediaUrl", "/demo/mp/clip-3003.mp4"},
         {"cover", "/demo/mp/cover-3003.jpg"},
         {"createTime", "2024-05-03 12:00"}},
        640, 8);
    add(kAudioArticle, kOfficial, officialName,
        {{"title", "播客：桌面应用还重要吗"},
         {"summary", "<p>本期节目聊聊桌面应用的过去和未来。</p>"},
         {"contentType", 4},
         {"content", "/demo/mp/talk-3004.mp3"},
         {"createTime", "2024-05-01 20:00"}},
        210, 3);
    add(kProseArticle, kHiking, hikingName,
        {{"title", "周六路线：西山环线"},
         {"contentType", 0},
         {"cover", "/demo/mp/route-3005.jpg"},
         {"needFollow", true},
         {"createTime", "2024-05-05 08:00"},
         {"content",
          "周六的路线已经定好，七点半在地铁站集合。\n附件：路线图 /demo/mp/route-3005.jpg\n"
          "[附件]/demo/mp/map-3005.jpg\n全程约十二公里，记得带水和雨衣。"}},
        97, 5);
    // Its contentType is 2, so feedOf lists it as an image article even though it has HTML
    // content.
    add(kFragmentArticle, kHiking, hikingName,
        {{"title", "山顶看日出"},
         {"contentType", 2},
         {"cover", "/demo/mp/cover-3006.jpg"},
         {"createTime", "2024-04-30 06:10"},
         {"content",
          "<p>凌晨四点出发，五点半登顶。</p><img src='/demo/mp/sunrise-3006.jpg'>"
          "<p>下山路上遇到一条小溪，<a href=\"https://kivo.example/hiking\">路线详情</a>。</p>"}},
        58, 4);
    // Taken only after every add(): appending to m_articles can move its elements and leave an
    // earlier pointer dangling. Comments are kept newest first, and the add-comment handler
    // prepends to keep that order.
    Article& document = *article(kDocumentArticle);
    document.comments = {
        QJsonObject{{"id", 70002},
                    {"nick", "李雷"},
                    {"text", "终于等到桌面版！"},
                    {"createTime", "2024-05-06 10:12"}},
        QJsonObject{{"id", 70001},
                    {"nick", "韩梅梅"},
                    {"text", "公众号的文章排版很舒服。"},
                    {"createTime", "2024-05-06 09:40"}},
    };
    // The demo user follows the official account.
    m_follows[10001].insert(kOfficial);
}

// Linear search by id; null for an unknown id. The pointer stays valid only while m_accounts is
// not changed.
const DemoOfficialAccounts::Account* DemoOfficialAccounts::account(qint64 id) const {
    for (const Account& a : m_accounts)
        if (a.id == id) return &a;
    return nullptr;
}

// Non-const, so handlers change views, likes and comments in place through the returned pointer;
// null for an unknown id.
DemoOfficialAccounts::Article* DemoOfficialAccounts::article(qint64 id) {
    for (Article& a : m_articles)
        if (a.id == id) return &a;
    return nullptr;
}

bool DemoOfficialAccounts::follows(qint64 viewer, qint64 mpId) const {
    return m_follows.value(viewer).contains(mpId);
}

// An unknown article counts as having no comments rather than being an error.
int DemoOfficialAccounts::commentCount(qint64 articleId) const {
    for (const Article& a : m_articles)
        if (a.id == articleId) return int(a.comments.size());
    return 0;
}

// False for an unknown article as well as for one the viewer has not liked.
bool DemoOfficialAccounts::likedBy(qint64 articleId, qint64 viewer) const {
    for (const Article& a : m_articles)
        if (a.id == articleId) return a.likedBy.contains(viewer);
    return false;
}

// Card content for the official account. Like articleCard, it gives its id as a string under
// bizid.
QJsonObject DemoOfficialAccounts::accountCard() {
    return QJsonObject{{"bizid", QString::number(kOfficial)},
                       {"bizname", "Kivo 官方"},
                       {"bizavatar", avatarOf(kOfficial)},
                       {"cardtype", 4}};
}

// Points at the document article: its id as bizid, its title as bizname and its cover as
// bizavatar.
QJsonObject DemoOfficialAccounts::articleCard() {
    return QJsonObject{{"bizid", QString::number(kDocumentArticle)},
                       {"bizname", "Kivo 桌面版正式发布"},
                       {"bizavatar", "/demo/mp/cover-3001.jpg"},
                       {"cardtype", 5}};
}

// "followed" is worked out per viewer, so the same account reads differently to different users.
QJsonObject DemoOfficialAccounts::accountJson(const Account& a, qint64 viewer) const {
    QJsonObject json{{"id", a.id},
                     {"name", a.name},
                     {"avatar", avatarOf(a.id)},
                     {"fanCount", a.fans},
                     {"followed", follows(viewer, a.id)},
                     {"accountType", a.accountType},
                     {"verified", a.verified},
                     {"loginname", a.loginname}};
    if (a.intro) json.insert(QStringLiteral("intro"), *a.intro);
    return json;
}

// The like count is the seeded base plus the current likers. For example, the document article
// seeded with 36 shows 38 once two viewers have liked it, and "liked" is true only for those two.
QJsonObject DemoOfficialAccounts::articleJson(const Article& a, qint64 viewer) const {
    QJsonObject json = a.fields;
    json.insert(QStringLiteral("viewCount"), a.views);
    json.insert(QStringLiteral("likeCount"), a.baseLikes + a.likedBy.size());
    json.insert(QStringLiteral("liked"), a.likedBy.contains(viewer));
    json.insert(QStringLiteral("commentCount"), a.comments.size());
    return json;
}

// A conversation is built in three parts: the account's articles in seed order, then a welcome
// text when the account exists, then what this viewer sent. Articles and the welcome are numbered
// from 1 by position; for example, four articles take 1 to 4 and the welcome takes 5. Sent entries
// keep the ids they were stored with.
QJsonArray DemoOfficialAccounts::feedOf(qint64 mpId, qint64 viewer) const {
    QJsonArray items;
    qint64 position = 1;
    for (const Article& a : m_articles) {
        if (a.mpId != mpId) continue;
        QJsonObject item{{"id", position++},
                         {"msgType", a.fields.value(QLatin1StringView("contentType")).toInt() == 2
                                         ? "image_article"
                                         : "article"},
                         {"articleId", a.id},
                         {"title", a.fields.value(QLatin1StringView("title"))},
                         {"createTime", a.fields.value(QLatin1StringView("createTime"))}};
        // Copied only when the article has them, so items carry no null summary or cover.
        for (const char* key : {"summary", "cover"})
            if (a.fields.contains(QLatin1StringView(key)))
                item.insert(QLatin1StringView(key), a.fields.value(QLatin1StringView(key)));
        items.append(item);
    }
    if (const Account* owner = account(mpId))
        items.append(feedText(position++,
                              QStringLiteral("欢迎关注「%1」，点下方菜单看看吧。").arg(owner->name),
                              false));
    // Keyed "viewer:mpId", the same key sendMsg writes, so each viewer sees only their own
    // messages to that account.
    for (const QJsonObject& sent : m_sent.value(QStringLiteral("%1:%2").arg(viewer).arg(mpId)))
        items.append(sent);
    return items;
}

// Answers the menu ids that the menu handler hands out. Id 13 only opens its children, so it has
// no case. Any other id falls to the default, which has a menuType but no text.
QJsonObject DemoOfficialAccounts::menuAnswer(qint64 menuId) const {
    switch (menuId) {
    case 11:
        return {{"menuType", 1}, {"url", "https://kivo.example/"}};
    case 12:
        return {{"menuType", 3}, {"articleId", kDocumentArticle}};
    case 131:
        return {{"menuType", 2}, {"text", "客服邮箱：help@kivo.example，工作日九点到六点。"}};
    case 132:
        return {{"menuType", 2}, {"text", "Kivo 是一款桌面即时通讯应用。"}};
    case 21:
        return {{"menuType", 3}, {"articleId", kProseArticle}};
    default:
        return {{"menuType", 2}};
    }
}

// Lists every picture path the seeded data refers to, so installDemoPictures can serve them: the
// avatars of all accounts, then the article covers and images.
QStringList DemoOfficialAccounts::picturePaths() const {
    QStringList paths;
    for (const Account& a : m_accounts)
        paths.append(avatarOf(a.id));
    for (const char* path :
         {"/demo/mp/cover-3001.jpg", "/demo/mp/body-3001.jpg", "/demo/mp/photo-3002.jpg",
          "/demo/mp/cover-3003.jpg", "/demo/mp/route-3005.jpg", "/demo/mp/map-3005.jpg",
          "/demo/mp/cover-3006.jpg", "/demo/mp/sunrise-3006.jpg"})
        paths.append(QString::fromLatin1(path));
    return paths;
}

// Every handler captures this, so this object must outlive http's use of them.
void DemoOfficialAccounts::install(FakeZorq& http, ViewerOf viewerOf) {
    installDemoPictures(http, picturePaths());
    // Shared by recommend, which lists all accounts, and followList, which lists only those the
    // viewer follows; both keep seed order.
    auto accounts = [this, viewerOf](const RecordedRequest& request, bool followedOnly) {
        const auto viewer = viewerOf(request);
        if (!viewer) return oaSignedOut();
        QJsonArray list;
        for (const Account& a : std::as_const(m_accounts))
            if (!followedOnly || follows(*viewer, a.id)) list.append(accountJson(a, *viewer));
        return Reply::success(QJsonObject{{"list", list}});
    };
    http.setHandler(oaRoute("/mp/app/recommend"),
                    [accounts](const RecordedRequest& r) { return accounts(r, false); });
    http.setHandler(oaRoute("/mp/app/followList"),
                    [accounts](const RecordedRequest& r) { return accounts(r, true); });
    http.setHandler(oaRoute("/mp/app/discoverArticles"),
                    [this, viewerOf](const RecordedRequest& request) {
                        const auto viewer = viewerOf(request);
                        if (!viewer) return oaSignedOut();
                        QJsonArray list;
                        for (const Article& a : std::as_const(m_articles))
                            list.append(articleJson(a, *viewer));
                        return Reply::success(QJsonObject{{"list", list}});
                    });
    http.setHandler(oaRoute("/mp/app/detail"), [this, viewerOf](const RecordedRequest& request) {
        const auto viewer = viewerOf(request);
        if (!viewer) return oaSignedOut();
        const Account* a = account(oaNumber(request, "mpId"));
        // An unknown mpId fails with a message instead of an empty account.
        if (!a) return Reply::failure(QStringLiteral("公众号不存在"));
        return Reply::success(accountJson(*a, *viewer));
    });
    // Both directions are idempotent because follows are a set: following twice or unfollowing an
    // account not followed still succeeds. An unknown account fails before the set is touched.
    auto follow = [this, viewerOf](const RecordedRequest& request, bool on) {
        const auto viewer = viewerOf(request);
        if (!viewer) return oaSignedOut();
        const qint64 mpId = oaNumber(request, "mpId");
        if (!account(mpId)) return Reply::failure(QStringLiteral("公众号不存在"));
        if (on)
            m_follows[*viewer].insert(mpId);
        else
            m_follows[*viewer].remove(mpId);
        return Reply::success();
    };
    http.setHandler(oaRoute("/mp/app/follow"),
                    [follow](const RecordedRequest& r) { return follow(r, true); });
    http.setHandler(oaRoute("/mp/app/unfollow"),
                    [follow](const RecordedRequest& r) { return follow(r, false); });

    http.setHandler(oaRoute("/mp/app/article"), [this, viewerOf](const RecordedRequest& request) {
        const auto viewer = viewerOf(request);
        if (!viewer) return oaSignedOut();
        Article* a = article(oaNumber(request, "articleId"));
        if (!a) return Reply::failure(QStringLiteral("文章不存在"));
        // Every read counts as a view, and the count is raised before the reply is built. For
        // example, the first read of the document article returns 1521, not 1520.
        ++a->views;
        return Reply::success(articleJson(*a, *viewer));
    });
    http.setHandler(oaRoute("/mp/app/articleLike"), [this, viewerOf](const RecordedRequest& request) {
        const auto viewer = viewerOf(request);
        if (!viewer) return oaSignedOut();
        Article* a = article(oaNumber(request, "articleId"));
        if (!a) return Reply::failure(QStringLiteral("文章不存在"));
        // A toggle: remove() returns true when the viewer had liked it, and otherwise the viewer
        // is added. Two calls restore the original state.
        if (!a->likedBy.remove(*viewer)) a->likedBy.insert(*viewer);
        return Reply::success();
    });
    http.setHandler(oaRoute("/mp/app/articleCommentList"),
                    [this, viewerOf](const RecordedRequest& request) {
                        // The viewer is needed only for the sign-in check; the list is the same
                        // for everyone.
                        if (!viewerOf(request)) return oaSignedOut();
                        Article* a = article(oaNumber(request, "articleId"));
                        if (!a) return Reply::failure(QStringLiteral("文章不存在"));
                        QJsonArray list;
                        for (const QJsonObject& comment : std::as_const(a->comments))
                            list.append(comment);
                        return Reply::success(QJsonObject{{"list", list}});
                    });
    http.setHandler(oaRoute("/mp/app/articleCommentAdd"), [this,
                                                         viewerOf](const RecordedRequest& request) {
        const auto viewer = viewerOf(request);
        if (!viewer) return oaSignedOut();
        Article* a = article(oaNumber(request, "articleId"));
        if (!a) return Reply::failure(QStringLiteral("文章不存在"));
        // Prepending keeps the list newest first. The id is taken before use by pre-increment. The
        // nick depends only on whether the viewer is the demo user, and the time comes from the
        // local clock.
        a->comments.prepend(QJsonObject{{"id", ++m_nextCommentId},
                                        {"uid", *viewer},
                                        {"nick", *viewer == 10001 ? "演示用户" : "李雷"},
                                        {"text", request.param(QStringLiteral("text"))},
                                        {"createTime", QDateTime::currentDateTime().toString(
                                                           QStringLiteral("yyyy-MM-dd HH:mm"))}});
        return Reply::success();
    });

    http.setHandler(oaRoute("/mp/app/sessionFeed"), [this, viewerOf](const RecordedRequest& request) {
        const auto viewer = viewerOf(request);
        if (!viewer) return oaSignedOut();
        return Reply::success(QJsonObject{{"list", feedOf(oaNumber(request, "mpId"), *viewer)}});
    });
    // The account id is not checked: accounts other than the two with menus, and unknown ids, get
    // an empty buttons array.
    http.setHandler(oaRoute("/mp/app/menu"), [viewerOf](const RecordedRequest& request) {
        if (!viewerOf(request)) return oaSignedOut();
        QJsonArray buttons;
        const qint64 mpId = oaNumber(request, "mpId");
        if (mpId == kOfficial)
            buttons = {QJsonObject{{"id", 11}, {"name", "官网"}},
                       QJsonObject{{"id", 12}, {"name", "最新文章"}},
                       QJsonObject{{"id", 13},
                                   {"name", "更多"},
                                   {"children",
                                    QJsonArray{QJsonObject{{"id", 131}, {"name", "联系我们"}},
                                               QJsonObject{{"id", 132}, {"name", "关于 Kivo"}}}}}};
        else if (mpId == kHiking)
            buttons = {QJsonObject{{"id", 21}, {"name", "本周路线"}}};
        return Reply::success(QJsonObject{{"buttons", buttons}});
    });
    // Only the menu id matters; the same id answers the same way for any account.
    http.setHandler(oaRoute("/mp/app/menuClick"), [this, viewerOf](const RecordedRequest& request) {
        if (!viewerOf(request)) return oaSignedOut();
        return Reply::success(menuAnswer(oaNumber(request, "menuId")));
    });
    http.setHandler(oaRoute("/mp/app/sendMsg"), [this, viewerOf](const RecordedRequest& request) {
        const auto viewer = viewerOf(request);
        if (!viewer) return oaSignedOut();
        const qint64 mpId = oaNumber(request, "mpId");
        const QString text = request.param(QStringLiteral("content"));
        // Stored before the reply, so a later sessionFeed shows the message as the viewer's own.
        // Replies are not stored in the feed.
        m_sent[QStringLiteral("%1:%2").arg(*viewer).arg(mpId)].append(
            feedText(++m_nextItemId, text, true));
        // The hiking account answers nothing at once: the client reads the
        // conversation again instead.
        if (mpId != kOfficial) return Reply::success(QJsonObject{});
        // Only the official account replies, with two texts in the response: the first echoes what
        // was sent.
        return Reply::success(QJsonObject{
            {"autoReplies", QJsonArray{QStringLiteral("收到：%1").arg(text),
                                       QStringLiteral("点下方菜单「最新文章」看看新版本")}}});
    });

    http.setHandler(oaRoute("/mp/scan/info"), [this, viewerOf](const RecordedRequest& request) {
        if (!viewerOf(request)) return oaSignedOut();
        // Only the one known ticket is accepted; any other string, empty included, fails as an
        // expired code.
        if (request.param(QStringLiteral("ticket")) != QLatin1StringView(kTicket))
            return Reply::failure(QStringLiteral("二维码已失效"));
        // A valid ticket always leads to the food account, whatever the viewer already follows.
        const Account* a = account(kFood);
        return Reply::success(QJsonObject{{"mpId", a->id},
                                          {"mpName", a->name},
                                          {"mpAvatar", avatarOf(a->id)},
                                          {"mpIntro", a->intro.value_or(QString())},
                                          {"action", "follow"}});
    });
    http.setHandler(oaRoute("/mp/scan/confirm"), [this, viewerOf](const RecordedRequest& request) {
        const auto viewer = viewerOf(request);
        if (!viewer) return oaSignedOut();
        if (request.param(QStringLiteral("ticket")) != QLatin1StringView(kTicket))
            return Reply::failure(QStringLiteral("二维码已失效"));
        // Confirming follows the food account for this viewer. Like the follow handler, repeating
        // it changes nothing.
        m_follows[*viewer].insert(kFood);
        return Reply::success();
    });
}

} // namespace fakezorq
