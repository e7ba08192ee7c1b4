/*
 * Wraps the channel (short video) endpoints: the feed, a user's channel profile and videos, likes,
 * views, following, comments, publishing and interaction notices. Reads go through `read`, which
 * hands the parameters to `api::queryThenForm` with the `zorq` suffix and returns the untyped
 * answer. List answers are turned into typed rows by `records`. Like and view go through
 * `videoAction`, which offers two request shapes to `api::firstSuccess`. Follow, comment and
 * publish post JSON straight to `APIClient::shared()` with the `zorq` suffix.
 */
#include "network/api/api_channels.h"

#include "config/app_config.h"
#include "json/json_readers.h"
#include "network/api/api_helpers.h"
#include "network/api_client.h"
#include "network/api_request.h"
#include "util/log.h"

namespace kivo::APIService {

namespace {

// Sends nothing for a missing, zero or negative `lastId`, so the first page goes out without the
// key. For example, 0 is omitted and 42 becomes lastId=42.
void addLastId(APIParams& params, std::optional<qint64> lastId) {
    if (lastId && *lastId > 0) params.insert(QStringLiteral("lastId"), *lastId);
}

// GET first, then the same parameters as a form POST.
QCoro::Task<AnyJSON> read(QString path, APIParams params) {
    // The parameters are taken by value so that they stay alive across the suspension.
    co_return co_await api::queryThenForm<AnyJSON>(path, params, PathSuffix::zorq);
}

// The suffixed path with "videoId", then the bare path naming the video also
// as "id".
QCoro::Task<> videoAction(QString path, qint64 videoId) {
    // The first attempt names the video only as "videoId". The second repeats it under "id" and
    // goes to the path without a suffix.
    const APIParams first{{QStringLiteral("videoId"), videoId}};
    const APIParams second{{QStringLiteral("videoId"), videoId}, {QStringLiteral("id"), videoId}};
    auto request = api::firstSuccess<EmptyData>(
        {[path, first] {
             return APIClient::shared().postJSON<EmptyData>(path, first, PathSuffix::zorq);
         },
         [path, second] {
             return APIClient::shared().postJSON<EmptyData>(path, second, PathSuffix::none);
         }});
    co_await std::move(request);
}

// Parses the answer as a list, then converts each row into a `T` record.
template <class T> QList<T> records(const AnyJSON& answer) {
    return recordsOf<T>(parseListJSON(answer));
}

// Used only for the log line. A missing id prints "nil", while 0 prints "0" even though
// `addLastId` did not send it.
QString lastIdText(std::optional<qint64> lastId) {
    return lastId ? QString::number(*lastId) : QStringLiteral("nil");
}

} // namespace

QCoro::Task<ChannelFeedPage> channelsFeed(std::optional<qint64> lastId, int pageSize,
                                          int feedType) {
    APIParams params{{QStringLiteral("pageSize"), pageSize},
                     {QStringLiteral("feedType"), feedType}};
    addLastId(params, lastId);
    const AnyJSON answer = co_await read(QStringLiteral("/channels/feed"), params);
    // Counts the rows by parsing the answer a second time, before conversion and de-duplication,
    // so the log can compare raw rows with parsed rows.
    const qsizetype rawRows = parseListJSON(answer).size();
    ChannelFeedPage page;
    page.items = api::dedupeById(records<ChannelVideo>(answer));
    // The page size is compared with the count after de-duplication, not with the raw row count.
    page.hasMore = api::hasMorePages(answer, page.items.size(), pageSize);
    qsizetype withVideo = 0;
    // Counts, for the log only, videos whose URL is present, non-empty and accepted by
    // `AppConfig::resolveResourceURL`. The page itself keeps every video.
    for (const ChannelVideo& video : page.items)
        if (video.videoURL && !video.videoURL->isEmpty() &&
            AppConfig::resolveResourceURL(video.videoURL))
            ++withVideo;
    logLine(QStringLiteral("[channels] raw=%1 parsed=%2 withVideo=%3 lastId=%4")
                .arg(rawRows)
                .arg(page.items.size())
                .arg(withVideo)
                .arg(lastIdText(lastId)));
    co_return page;
}

// Reads three flags from the answer object. How a missing or odd flag is read is left to
// `api::profileFlag`.
QCoro::Task<ChannelUserProfile> channelsUserProfile(qint64 uid) {
    const APIParams params{{QStringLiteral("targetUid"), uid}};
    const QJsonObject object =
        api::answerObject(co_await read(QStringLiteral("/channels/userProfile"), params));
    ChannelUserProfile profile;
    profile.hasChannel = api::profileFlag(object, "hasChannel");
    profile.canView = api::profileFlag(object, "canView");
    profile.showOnProfile = api::profileFlag(object, "showOnProfile");
    co_return profile;
}

QCoro::Task<QList<ChannelVideo>> channelsUserVideos(qint64 uid, std::optional<qint64> lastId,
                                                    int pageSize) {
    APIParams params{{QStringLiteral("targetUid"), uid}, {QStringLiteral("pageSize"), pageSize}};
    addLastId(params, lastId);
    // Unlike the feed, this list is returned without de-duplication.
    co_return records<ChannelVideo>(co_await read(QStringLiteral("/channels/userVideos"), params));
}

QCoro::Task<> channelsLike(qint64 id) {
    co_await videoAction(QStringLiteral("/channels/like"), id);
}

QCoro::Task<> channelsRecordView(qint64 id) {
    co_await videoAction(QStringLiteral("/channels/recordView"), id);
}

// Reads "followed" in three steps: a JSON bool is taken as is; then a number counts as followed
// only when it is 1; then text. For example, 0 gives false and "True" gives true.
QCoro::Task<bool> channelsFollow(qint64 uid) {
    const APIParams body{{QStringLiteral("followUid"), uid}};
    const AnyJSON answer = co_await APIClient::shared().postJSON<AnyJSON>(
        QStringLiteral("/channels/follow"), body, PathSuffix::zorq);
    const QJsonValue followed = api::answerObject(answer).value(QLatin1StringView("followed"));
    if (followed.isBool()) co_return followed.toBool();
    if (const auto number = int64(followed)) co_return *number == 1;
    // A server that does not say is taken to have followed.
    const auto text = stringFlex(followed);
    co_return !text || *text == u"1" || text->toLower() == u"true";
}

QCoro::Task<QList<MomentComment>> channelsCommentList(qint64 videoId, int pageNumber,
                                                      int pageSize) {
    // The same number goes out as both "page" and "pageNumber".
    const APIParams params{{QStringLiteral("videoId"), videoId},
                           {QStringLiteral("page"), pageNumber},
                           {QStringLiteral("pageNumber"), pageNumber},
                           {QStringLiteral("pageSize"), pageSize}};
    co_return records<MomentComment>(
        co_await read(QStringLiteral("/channels/commentList"), params));
}

QCoro::Task<> channelsCommentAdd(qint64 videoId, QString text) {
    // Here the video id is sent as decimal text, while `videoAction` sends it as a number.
    const APIParams body{{QStringLiteral("videoId"), QString::number(videoId)},
                         {QStringLiteral("text"), text}};
    co_await APIClient::shared().postJSON<EmptyData>(QStringLiteral("/channels/commentAdd"), body,
                                                     PathSuffix::zorq);
}

QCoro::Task<> channelsPublish(ChannelPublishFields fields) {
    // `coverUrl` is sent even when it is empty.
    const APIParams body{{QStringLiteral("videoUrl"), fields.videoUrl},
                         {QStringLiteral("coverUrl"), fields.coverUrl},
                         {QStringLiteral("title"), fields.title},
                         {QStringLiteral("text"), fields.text},
                         {QStringLiteral("aspectRatio"), QStringLiteral("1")}};
    co_await APIClient::shared().postJSON<EmptyData>(QStringLiteral("/channels/publish"), body,
                                                     PathSuffix::zorq);
}

QCoro::Task<ChannelNotifyPage> channelsNotifyList(std::optional<int> type,
                                                  std::optional<qint64> lastId) {
    APIParams params;
    // The type is included whenever it is set. The last id follows the same rule as in the feed.
    if (type) params.insert(QStringLiteral("type"), *type);
    addLastId(params, lastId);
    const AnyJSON answer = co_await read(QStringLiteral("/channels/notifyList"), params);
    ChannelNotifyPage page;
    page.items = records<ChannelNotifyItem>(answer);
    // Unlike the feed, the "more" check gets no page size, only the item count.
    page.hasMore = api::hasMoreNotices(answer, page.items.size());
    co_return page;
}

} // namespace kivo::APIService
