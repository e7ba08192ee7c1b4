/*
 * Moments feed, detail, comments and publishing. Reads go through a query-then-form retry and are
 * parsed with the viewer's uid, de-duplicated by id and given a has-more flag. Writes post forms
 * with the zorq suffix through api::postForm, and media uploads go as multipart without a suffix.
 * The feed cursor is the last item id, sent only when it is positive.
 */
#include "network/api/api_moments.h"

#include "json/json_readers.h"
#include "json/json_text.h"
#include "network/api/api_form.h"
#include "network/api/api_helpers.h"
#include "network/api_request.h"
#include "util/log.h"
#include "util/text_util.h"

#include <algorithm>

#include <utility>

namespace kivo::APIService {

namespace {

void addLastId(APIParams& params, std::optional<qint64> lastId) {
    // A missing, zero or negative id leaves "lastId" out, so the request carries no cursor.
    if (lastId && *lastId > 0) params.insert(QStringLiteral("lastId"), *lastId);
}

QCoro::Task<> post(QString path, APIParams body) {
    // Returns postForm's task directly instead of awaiting it, so path and body are moved into it
    // and this function is not itself a coroutine.
    return api::postForm(std::move(path), std::move(body), PathSuffix::zorq);
}

MomentFeedPage parseMomentsFeed(const AnyJSON& answer, std::optional<qint64> lastId, int pageSize,
                                std::optional<qint64> currentUid) {
    const QList<QJsonObject> rows = parseListJSON(answer);
    const QList<MomentItem> items = recordsOf<MomentItem>(rows, currentUid);
    MomentFeedPage page;
    // De-duplication runs before the page check, so duplicates lower the count: 20 rows with one
    // repeated id give 19 items, and with pageSize 20 and no "hasMore" the page reports no more.
    page.items = api::dedupeById(items);
    page.hasMore = api::hasMorePages(answer, page.items.size(), pageSize);
    // The cover address comes only from an object answer, through pick over three key spellings; a
    // list answer leaves it empty.
    if (answer.isObject())
        page.coverUrl =
            pick(answer.toObject(), {"coverUrl", "cover_url", "momentCoverUrl"}, stringFlex);
    logLine(QStringLiteral("[moments] rawRows=%1 parsed=%2 lastId=%3 hasMore=%4")
                .arg(rows.size())
                .arg(page.items.size())
                .arg(lastId ? QString::number(*lastId) : QStringLiteral("nil"),
                     page.hasMore ? QStringLiteral("true") : QStringLiteral("false")));
    return page;
}

QCoro::Task<MomentFeedPage> feed(QString path, APIParams params, std::optional<qint64> lastId,
                                 int pageSize, std::optional<qint64> currentUid) {
    // params is this call's own copy, so adding the cursor leaves the caller's parameters
    // unchanged.
    addLastId(params, lastId);
    const AnyJSON answer = co_await api::queryThenForm<AnyJSON>(path, params, PathSuffix::zorq);
    co_return parseMomentsFeed(answer, lastId, pageSize, currentUid);
}

} // namespace

QCoro::Task<MomentFeedPage> momentsFeed(std::optional<qint64> lastId, int pageSize,
                                        std::optional<qint64> currentUid) {
    const APIParams params{{QStringLiteral("pageSize"), pageSize}};
    co_return co_await feed(QStringLiteral("/moments/feed"), params, lastId, pageSize, currentUid);
}

QCoro::Task<MomentFeedPage> momentsUserFeed(qint64 uid, std::optional<qint64> lastId, int pageSize,
                                            std::optional<qint64> currentUid) {
    const APIParams params{{QStringLiteral("uid"), uid}, {QStringLiteral("pageSize"), pageSize}};
    co_return co_await feed(QStringLiteral("/moments/userFeed"), params, lastId, pageSize,
                            currentUid);
}

QCoro::Task<MomentItem> momentsDetail(qint64 id, std::optional<qint64> currentUid) {
    const APIParams params{{QStringLiteral("momentId"), id}};
    const AnyJSON answer = co_await api::queryThenForm<AnyJSON>(QStringLiteral("/moments/detail"),
                                                                params, PathSuffix::zorq);
    const QJsonObject object = api::answerObject(answer);
    const std::optional<qint64>& me = currentUid;
    // The answer object itself is tried first, then its "moment" child; when neither parses, the
    // call fails with a server error instead of returning an empty item.
    if (auto item = MomentItem::from(object, me)) co_return *item;
    const QJsonValue nested = object.value(QLatin1StringView("moment"));
    if (nested.isObject()) {
        if (auto item = MomentItem::from(nested.toObject(), me)) co_return *item;
    }
    throw APIError::server(QStringLiteral("动态不存在"));
}

QCoro::Task<> momentsLike(qint64 id) {
    const APIParams body{{QStringLiteral("momentId"), id}};
    co_await post(QStringLiteral("/moments/like"), body);
}

QCoro::Task<> momentsComment(qint64 id, QString text, QStringList images,
                             std::optional<qint64> replyUid, std::optional<QString> replyNick) {
    APIParams body{{QStringLiteral("momentId"), id}, {QStringLiteral("text"), text}};
    if (!images.isEmpty())
        body.insert(QStringLiteral("images"),
                    writeJsonText(QJsonArray::fromStringList(images), SlashStyle::Escaped));
    // A reply uid is sent whenever present, even 0, while the nickname must also be non-empty.
    if (replyUid) body.insert(QStringLiteral("replyUid"), *replyUid);
    if (replyNick && !replyNick->isEmpty()) body.insert(QStringLiteral("replyNick"), *replyNick);
    co_await post(QStringLiteral("/moments/commentAdd"), body);
}

QCoro::Task<> momentsDelete(qint64 id) {
    const APIParams body{{QStringLiteral("momentId"), id}, {QStringLiteral("id"), id}};
    co_await post(QStringLiteral("/moments/del"), body);
}

QCoro::Task<> momentsSetCover(QString coverUrl) {
    const APIParams body{{QStringLiteral("coverUrl"), coverUrl},
                         {QStringLiteral("cover"), coverUrl}};
    co_await post(QStringLiteral("/moments/setCover"), body);
}

QCoro::Task<> momentsPublish(MomentPublishFields fields) {
    // Takes the list by value and sorts it ascending before joining, so [7, 3, 5] goes out in the
    // order 3, 5, 7 whatever order the caller used.
    const auto sortedIds = [](QList<qint64> ids) {
        std::sort(ids.begin(), ids.end());
        return joinIds(ids);
    };
    // Text and images are always sent; with no images the field holds the text of an empty JSON
    // array.
    APIParams body{{QStringLiteral("text"), fields.text},
                   {QStringLiteral("images"),
                    writeJsonText(QJsonArray::fromStringList(fields.images), SlashStyle::Escaped)}};
    // A location of blanks only trims to nothing and is omitted.
    const QString location = fields.location.trimmed();
    if (!location.isEmpty()) body.insert(QStringLiteral("location"), location);
    if (!fields.atUids.isEmpty()) body.insert(QStringLiteral("atUids"), sortedIds(fields.atUids));
    // A visType of 0 is never sent; the visible-user ids go out only for types 2 and 3, and only
    // when that list is non-empty.
    if (fields.visType != 0) body.insert(QStringLiteral("visType"), fields.visType);
    if ((fields.visType == 2 || fields.visType == 3) && !fields.visUids.isEmpty())
        body.insert(QStringLiteral("visUids"), sortedIds(fields.visUids));
    co_await post(QStringLiteral("/moments/publish"), body);
}

QCoro::Task<QString> uploadMomentMedia(UploadSource data, QString fileName) {
    // A missing or unknown extension falls back to application/octet-stream.
    const QString mime = api::mimeType(fileName, QStringLiteral("application/octet-stream"));
    const AnyJSON answer = co_await APIClient::shared().postMultipart<AnyJSON>(
        QStringLiteral("/upload/file"), APIFields(), QStringLiteral("uploadFile"), fileName, mime,
        data, PathSuffix::none);
    // The file goes as the "uploadFile" part with no other form fields; an answer with no readable
    // address becomes a server error.
    if (auto url = api::extractUploadURL(answer)) co_return *url;
    throw APIError::server(QStringLiteral("上传失败：未返回文件地址"));
}

} // namespace kivo::APIService
