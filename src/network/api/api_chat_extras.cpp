/*
 * Covers message-side extras: burn-after-reading acknowledgement, merge-forwarding, favourites
 * (adding messages and stickers, listing, deleting) and live location sharing. Most calls post a
 * form through `post` to the `zorq`-suffixed path and ignore the answer. The favourites list is
 * fetched with `getBuilt`, which applies `favouriteRows` and converts the rows into records.
 * Starting location sharing posts JSON through `api::suffixFallback` and returns the session id
 * read from the answer.
 */
#include "network/api/api_chat_extras.h"

#include "json/json_readers.h"
#include "network/api/api_form.h"
#include "network/api/api_helpers.h"
#include "network/api_client.h"
#include "network/api_request.h"
#include "util/text_util.h"

#include <QJsonArray>

#include <algorithm>
#include <utility>

namespace kivo::APIService {

namespace {

// Every plain update here shares the form post with the `zorq` suffix.
QCoro::Task<> post(QString path, APIParams body) {
    return api::postForm(std::move(path), std::move(body), PathSuffix::zorq);
}

// The favourites rows: a list of objects, else "data" (strictly a list of
// objects, else its objects), else "list"; a top-level list with any other
// element gives none.
QList<QJsonObject> favouriteRows(const AnyJSON& answer) {
    // A top-level list counts only if every element is an object.
    if (answer.isArray()) return allObjects(answer).value_or(QList<QJsonObject>());
    if (!answer.isObject()) return {};
    const QJsonObject object = answer.toObject();
    // A "data" array is used whenever present, even when it is empty, so "list" is consulted only
    // when "data" is not an array.
    const QJsonValue data = field(object, "data");
    if (data.isArray()) return objectsOf(data.toArray());
    return allObjects(field(object, "list")).value_or(QList<QJsonObject>());
}

} // namespace

QCoro::Task<> burnViewAck(qint64 chatlinkid, qint64 mid) {
    const APIParams body{{QStringLiteral("chatlinkid"), chatlinkid}, {QStringLiteral("mid"), mid}};
    co_await post(QStringLiteral("/chat/burnViewAck"), body);
}

QCoro::Task<> mergeForward(qint64 targetChatlinkid, qint64 bizid, int chatMode,
                           QList<qint64> msgIds) {
    const APIParams body{{QStringLiteral("chatlinkid"), targetChatlinkid},
                         {QStringLiteral("bizid"), bizid},
                         {QStringLiteral("chatMode"), chatMode},
                         {QStringLiteral("msgIds"), joinIds(msgIds)}};
    co_await post(QStringLiteral("/chat/transSend"), body);
}

QCoro::Task<> collectAddMsg(QString contentJSON) {
    const APIParams body{{QStringLiteral("content"), contentJSON}};
    co_await post(QStringLiteral("/collect/addMsg"), body);
}

QCoro::Task<> collectAddEmotion(QString url, qint64 width, qint64 height) {
    // The width and height are raised to at least 1. For example, 0×300 is sent as 1×300.
    const APIParams body{{QStringLiteral("url"), url},
                         {QStringLiteral("width"), std::max<qint64>(width, 1)},
                         {QStringLiteral("height"), std::max<qint64>(height, 1)}};
    co_await post(QStringLiteral("/collect/addEmotion"), body);
}

QCoro::Task<QList<CollectedMessage>> collectMsgList() {
    // A long list is read into records off the calling thread.
    auto loading = APIClient::shared().getBuilt(
        QStringLiteral("/collect/msgList"), APIParams(), PathSuffix::zorq,
        [](const AnyJSON& answer) { return recordsOf<CollectedMessage>(favouriteRows(answer)); });
    co_return co_await std::move(loading);
}

QCoro::Task<> collectDeleteMsg(qint64 id) {
    const APIParams body{{QStringLiteral("id"), id}};
    co_await post(QStringLiteral("/collect/deleteMsg"), body);
}

QCoro::Task<qint64> shareLocationStart(qint64 chatlinkid, double lat, double lng) {
    const APIParams body{{QStringLiteral("chatlinkid"), chatlinkid},
                         {QStringLiteral("lat"), lat},
                         {QStringLiteral("lng"), lng}};
    const auto attempt = [body](PathSuffix suffix) {
        return APIClient::shared().postJSONDictionary(QStringLiteral("/chat/shareLocation/start"),
                                                      body, suffix);
    };
    // The same JSON body is tried with different path suffixes as `api::suffixFallback` decides.
    const QJsonObject answer = co_await api::suffixFallback(attempt);
    // The raw answer is not judged by its "ok": a refusal simply holds no id.
    if (auto id = pick(api::answerObject(answer), {"sessionId", "sessionid"}, int64)) co_return *id;
    // No id under either key ends in a server error carrying a fixed message, even if the request
    // itself succeeded.
    throw APIError::server(QStringLiteral("开启实时位置失败"));
}

QCoro::Task<> shareLocationJoin(qint64 sessionId, double lat, double lng) {
    const APIParams body{{QStringLiteral("sessionId"), sessionId},
                         {QStringLiteral("lat"), lat},
                         {QStringLiteral("lng"), lng}};
    co_await post(QStringLiteral("/chat/shareLocation/join"), body);
}

} // namespace kivo::APIService
