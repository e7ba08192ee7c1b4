/*
 * Wraps the official-account endpoints. Reads go through `read` with the zorq suffix, and actions
 * go through `post`, which reports only the verdict. List answers become records through
 * parseListJSON and recordsOf. Account lists drop mini-program accounts, discovery falls back to
 * the inbox, and sending a message tries three requests in turn. Feed items become articles only
 * when an article id can be found for them. Menu-click and scan answers are read field by field,
 * and most fields have two key names, the first one winning.
 */
#include "network/api/api_official_accounts.h"

#include "json/json_readers.h"
#include "network/api/api_form.h"
#include "network/api_client.h"
#include "network/api_request.h"

#include <utility>

namespace kivo::APIService {

using namespace Qt::StringLiterals;

namespace {

// The two-step read (GET, then a form POST) with the suffix.
QCoro::Task<AnyJSON> read(const char* path, APIParams params) {
    auto request = api::queryThenForm<AnyJSON>(QString::fromLatin1(path), params, PathSuffix::zorq);
    co_return co_await std::move(request);
}

// One form POST with the suffix whose verdict is all that matters.
QCoro::Task<> post(const char* path, APIParams form) {
    // Not a coroutine: the task from postForm is handed back as it is, with the form moved into
    // it.
    return api::postForm(QString::fromLatin1(path), std::move(form), PathSuffix::zorq);
}

// Shared by every list endpoint here: the answer's row objects, each read into a T by recordsOf.
template <class T> QList<T> rowsOf(const AnyJSON& payload) {
    return recordsOf<T>(parseListJSON(payload));
}

// An account counts as a mini program's when its login name starts with "mini_" or its intro
// contains "小程序运营". Either field may be absent, and an absent field never matches.
bool isMiniProgramAccount(const MpAccount& account) {
    return (account.loginname && account.loginname->startsWith(QLatin1StringView("mini_"))) ||
           (account.intro && account.intro->contains(QStringLiteral("小程序运营")));
}

// Both account lists share this: one page is asked for by "pageNumber", read as accounts, then
// filtered in place. A page can therefore come back shorter than the server sent it, or empty.
QCoro::Task<QList<MpAccount>> accountList(const char* path, int pageNumber) {
    const APIParams params{{QStringLiteral("pageNumber"), pageNumber}};
    QList<MpAccount> accounts = rowsOf<MpAccount>(co_await read(path, params));
    accounts.removeIf(isMiniProgramAccount);
    co_return accounts;
}

// The record in the answer object, else in its member `member`.
template <class T> std::optional<T> recordOrMember(const AnyJSON& payload, const char* member) {
    // The record is tried on the answer object first, so a flat answer wins over the nested
    // member.
    const QJsonObject answer = api::answerObject(payload);
    if (auto record = T::from(answer)) return record;
    const QJsonValue inner = answer.value(QLatin1StringView(member));
    // Only an object member is tried. Any other value, or a member that also fails to read, gives
    // nothing.
    if (inner.isObject()) return T::from(inner.toObject());
    return {};
}

// The id goes twice, under the given name and as "id". For example, idPair("mpId", 7) sends mpId=7
// and id=7.
APIParams idPair(const char* name, qint64 id) {
    return {{QString::fromLatin1(name), id}, {QStringLiteral("id"), id}};
}

MpArticle articleOfFeedItem(const MpSessionFeedItem& item, qint64 articleId, qint64 mpId) {
    MpArticle article;
    article.id = articleId;
    article.mpId = mpId;
    // The title is taken from the item's title whenever one is present, even an empty one.
    // Otherwise the first non-empty of text and summary is used, and "消息" when both are empty or
    // absent.
    if (item.title)
        article.title = *item.title;
    else if (item.text && !item.text->isEmpty())
        article.title = *item.text;
    else if (item.summary && !item.summary->isEmpty())
        article.title = *item.summary;
    else
        article.title = QStringLiteral("消息");
    article.summary = item.summary;
    article.cover = item.cover;
    article.content = item.text;
    // Content types below 2, including 1 (the article kind in feedArticleId), become plain text; 2
    // and above are kept.
    article.contentType = item.contentType >= 2 ? item.contentType : MpArticle::kText;
    article.createTime = item.createTime;
    return article;
}

std::optional<qint64> feedArticleId(const MpSessionFeedItem& item) {
    // An explicit article id decides alone: a positive one is used, and zero or a negative one
    // means the item is no article, whatever its kind says.
    if (item.articleId) {
        if (*item.articleId > 0) return item.articleId;
        return {};
    }
    // Without an explicit id, an item of content type 1 or message type "article" or
    // "image_article" uses its own id, but only when that id is positive.
    const bool articleKind =
        item.contentType == 1 || item.msgType == u"article" || item.msgType == u"image_article";
    if (articleKind && item.id > 0) return item.id;
    return {};
}

// Appends rather than replaces, so the three members that mpSendMsg reads add up in the order they
// are read.
void collectReplies(const QJsonValue& member, QStringList& replies) {
    if (!member.isArray()) return;
    const QJsonArray list = member.toArray();
    bool allStrings = true;
    bool onlyObjects = true;
    for (const QJsonValue& item : list) {
        allStrings = allStrings && item.isString();
        onlyObjects = onlyObjects && item.isObject();
    }
    // An array of only strings is taken whole and untrimmed, and an empty array adds nothing. A
    // mix of strings and other kinds, or of objects and other kinds, is skipped entirely.
    if (allStrings) {
        for (const QJsonValue& item : list)
            replies.append(item.toString());
        return;
    }
    if (!onlyObjects) return;
    for (const QJsonValue& item : list) {
        const QJsonObject object = item.toObject();
        const QJsonValue content = object.value("content"_L1);
        // For each object, a non-blank "content" string (trimmed) is used, else a numeric content
        // as text, else "text" via stringFlex. A blank content string falls through to "text".
        if (content.isString()) {
            const QString trimmed = content.toString().trimmed();
            if (!trimmed.isEmpty()) {
                replies.append(trimmed);
                continue;
            }
        } else if (content.isDouble()) {
            replies.append(numberText(content));
            continue;
        }
        if (auto text = stringFlex(object.value("text"_L1))) replies.append(*text);
    }
}

// The button objects of a menu answer.
QList<QJsonObject> menuButtonObjects(const AnyJSON& payload) {
    // Three shapes are tried in turn: rows the list parser finds, then "buttons" inside a "data"
    // object, then a top-level "buttons" member.
    const QList<QJsonObject> rows = parseListJSON(payload);
    if (!rows.isEmpty()) return rows;
    if (!payload.isObject()) return {};
    const QJsonObject object = payload.toObject();
    const QJsonValue data = object.value("data"_L1);
    if (data.isObject())
        if (auto inner = allObjects(data.toObject().value("buttons"_L1))) return *inner;
    // A non-object answer, or no buttons member that allObjects accepts, gives an empty list.
    return allObjects(object.value("buttons"_L1)).value_or(QList<QJsonObject>());
}

} // namespace

// Recommendations and follows differ only by path; both pass through accountList's mini-program
// filter.
QCoro::Task<QList<MpAccount>> mpRecommend(int pageNumber) {
    return accountList("/mp/app/recommend", pageNumber);
}

QCoro::Task<QList<MpAccount>> mpFollowList(int pageNumber) {
    return accountList("/mp/app/followList", pageNumber);
}

QCoro::Task<QList<MpArticle>> mpDiscoverArticles(int pageNumber, std::optional<qint64> mpId) {
    APIParams discover{{QStringLiteral("pageNumber"), pageNumber}};
    // mpId is sent to discovery only when it is given and positive; the inbox query never carries
    // it.
    if (mpId && *mpId > 0) discover.insert(QStringLiteral("mpId"), *mpId);
    const APIParams inbox{{QStringLiteral("pageNumber"), pageNumber}};
    // firstSuccess tries discovery, then the inbox, and whichever answer it yields is read as
    // articles.
    const QList<api::Attempt<AnyJSON>> attempts{
        [discover] { return read("/mp/app/discoverArticles", discover); },
        [inbox] { return read("/mp/app/inbox", inbox); },
    };
    co_return rowsOf<MpArticle>(co_await api::firstSuccess<AnyJSON>(attempts));
}

QCoro::Task<> mpFollow(qint64 mpId) {
    return post("/mp/app/follow", idPair("mpId", mpId));
}

QCoro::Task<> mpUnfollow(qint64 mpId) {
    return post("/mp/app/unfollow", idPair("mpId", mpId));
}

QCoro::Task<MpAccount> mpDetail(qint64 mpId) {
    const AnyJSON payload = co_await read("/mp/app/detail", idPair("mpId", mpId));
    // The account may be the answer itself or its "account" member.
    if (auto account = recordOrMember<MpAccount>(payload, "account")) co_return *account;
    throw APIError::server(QStringLiteral("公众号不存在"));
}

QCoro::Task<MpArticle> mpArticle(qint64 articleId) {
    const AnyJSON payload = co_await read("/mp/app/article", idPair("articleId", articleId));
    if (auto article = recordOrMember<MpArticle>(payload, "article")) co_return *article;
    throw APIError::server(QStringLiteral("文章不存在"));
}

QCoro::Task<> mpArticleLike(qint64 articleId) {
    return post("/mp/app/articleLike", idPair("articleId", articleId));
}

QCoro::Task<QList<MpArticleComment>> mpArticleComments(qint64 articleId, int pageNumber) {
    const APIParams params{{QStringLiteral("articleId"), articleId},
                           {QStringLiteral("pageNumber"), pageNumber}};
    co_return rowsOf<MpArticleComment>(co_await read("/mp/app/articleCommentList", params));
}

QCoro::Task<> mpArticleCommentAdd(qint64 articleId, QString text) {
    const APIParams form{{QStringLiteral("articleId"), articleId}, {QStringLiteral("text"), text}};
    return post("/mp/app/articleCommentAdd", form);
}

QCoro::Task<QList<MpSessionFeedItem>> mpSessionFeedItems(qint64 mpId, int pageNumber) {
    const APIParams params{{QStringLiteral("mpId"), mpId},
                           {QStringLiteral("pageNumber"), pageNumber}};
    const QList<QJsonObject> rows = parseListJSON(co_await read("/mp/app/sessionFeed", params));
    QList<MpSessionFeedItem> items;
    // Each row gets its 1-based position in the answer (i + 1). Rows that MpSessionFeedItem::from
    // rejects are dropped without renumbering, so the kept items' positions can have gaps.
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (auto item = MpSessionFeedItem::from(rows.at(i), i + 1)) items.append(*item);
    co_return items;
}

QCoro::Task<QList<MpArticle>> mpSessionFeed(qint64 mpId, int pageNumber) {
    const QList<MpSessionFeedItem> items = co_await mpSessionFeedItems(mpId, pageNumber);
    QList<MpArticle> articles;
    // Items without an article id are skipped. Each kept article carries the mpId asked for, not
    // one taken from the item.
    for (const MpSessionFeedItem& item : items)
        if (const auto articleId = feedArticleId(item))
            articles.append(articleOfFeedItem(item, *articleId, mpId));
    co_return articles;
}

QCoro::Task<QStringList> mpSendMsg(qint64 mpId, QString content) {
    const APIParams params{{QStringLiteral("mpId"), mpId}, {QStringLiteral("content"), content}};
    // The client pointer, both paths and the params are captured by value in each attempt.
    APIClient* client = &APIClient::shared();
    const QString sendMsg = QStringLiteral("/mp/app/sendMsg");
    const QString sendText = QStringLiteral("/mp/app/sendText");
    // Tried in order: a JSON POST to sendMsg, a JSON POST to sendText, then a GET to sendMsg, all
    // with the same params.
    const QList<api::Attempt<AnyJSON>> attempts{
        [=] { return client->postJSON<AnyJSON>(sendMsg, params, PathSuffix::zorq); },
        [=] { return client->postJSON<AnyJSON>(sendText, params, PathSuffix::zorq); },
        [=] { return client->get<AnyJSON>(sendMsg, params, PathSuffix::zorq); },
    };
    const QJsonObject answer = api::answerObject(co_await api::firstSuccess<AnyJSON>(attempts));
    QStringList replies;
    // Replies gather from the three list members in this order, and a lone "reply" string goes
    // last. Duplicates across members are kept.
    for (const char* member : {"autoReplies", "replyList", "replies"})
        collectReplies(answer.value(QLatin1StringView(member)), replies);
    if (auto reply = stringFlex(answer.value("reply"_L1))) replies.append(*reply);
    co_return replies;
}

QCoro::Task<QList<MpMenuButton>> mpMenu(qint64 mpId) {
    const APIParams params{{QStringLiteral("mpId"), mpId}};
    const AnyJSON payload = co_await read("/mp/app/menu", params);
    QList<MpMenuButton> buttons;
    // Button objects that MpMenuButton::from rejects are left out.
    for (const QJsonObject& object : menuButtonObjects(payload))
        if (auto button = MpMenuButton::from(object)) buttons.append(*button);
    co_return buttons;
}

QCoro::Task<MpMenuClickResult> mpMenuClick(qint64 mpId, qint64 menuId) {
    const APIParams params{{QStringLiteral("mpId"), mpId}, {QStringLiteral("menuId"), menuId}};
    const QJsonObject answer = api::answerObject(co_await read("/mp/app/menuClick", params));
    MpMenuClickResult result;
    // The type is read from "menuType", else "type", and is 0 when neither reads. The content
    // prefers "text" over "content"; url and articleId each come from one key only.
    result.menuType = pick(answer, {"menuType", "type"}, int64).value_or(0);
    result.url = stringFlex(answer.value("url"_L1));
    result.content = pick(answer, {"text", "content"}, stringFlex);
    result.articleId = int64(answer.value("articleId"_L1));
    co_return result;
}

QCoro::Task<MpScanInfo> mpScanInfo(QString ticket) {
    const APIParams params{{QStringLiteral("ticket"), ticket}};
    // Uses api::formThenQuery here, not the shared `read`.
    auto request =
        api::formThenQuery<AnyJSON>(QStringLiteral("/mp/scan/info"), params, PathSuffix::zorq);
    const AnyJSON payload = co_await std::move(request);
    const QJsonObject answer = api::answerObject(payload);
    MpScanInfo info;
    // The ticket is set before anything is read, so the record holds it even when the answer names
    // no account.
    info.ticket = ticket;
    info.mpId = pick(answer, {"mpId", "id"}, int64);
    info.mpName = pick(answer, {"mpName", "name"}, stringFlex);
    info.mpAvatar = pick(answer, {"mpAvatar", "avatar"}, stringFlex);
    info.mpIntro = pick(answer, {"mpIntro", "intro"}, stringFlex);
    info.action = pick(answer, {"action", "mpaction"}, stringFlex);
    co_return info;
}

QCoro::Task<> mpScanConfirm(QString ticket) {
    const APIParams form{{QStringLiteral("ticket"), ticket}};
    return post("/mp/scan/confirm", form);
}

} // namespace kivo::APIService
