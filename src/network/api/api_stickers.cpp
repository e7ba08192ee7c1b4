/*
 * Reads sticker collections, pack lists and pack details, and installs or uninstalls packs, each
 * through one zorq-suffixed GET. Each reader hands a build function to getBuilt, which turns the
 * raw answer into records. The build functions differ mainly in where they look for rows. Install
 * and uninstall look at nothing in their answer.
 */
#include "network/api/api_stickers.h"

#include "models/stickers/emotion_list_rows.h"
#include "network/api/api_helpers.h"
#include "network/api_client.h"
#include "network/api_request.h"

#include <QJsonArray>

namespace kivo::APIService {

namespace {

// Every sticker request is one GET to the suffixed path; a long answer is
// read into records off the calling thread.
template <class Build> auto readBuilt(QString path, APIParams query, Build build) {
    return APIClient::shared().getBuilt(path, query, PathSuffix::zorq, std::move(build));
}

APIParams packQuery(qint64 packId) {
    return APIParams{{QStringLiteral("packId"), packId}};
}

QList<CollectEmotion> buildCollects(const AnyJSON& answer) {
    // A "data" list wins over the other list keys here.
    const QJsonValue data =
        answer.isObject() ? answer.toObject().value(QLatin1StringView("data")) : QJsonValue();
    // Answers that are not objects, and data values that are not arrays, fall to
    // EmotionAPI::listRows.
    const QList<QJsonObject> rows =
        data.isArray() ? objectsOf(data.toArray()) : EmotionAPI::listRows(answer);
    return recordsOf<CollectEmotion>(rows);
}

QList<EmjPack> buildPacks(const AnyJSON& answer) {
    return recordsOf<EmjPack>(EmotionAPI::listRows(answer));
}

QList<EmjItem> buildItems(const AnyJSON& answer) {
    return recordsOf<EmjItem>(EmotionAPI::listRows(answer));
}

EmjPackDetail buildDetail(const AnyJSON& answer) {
    // The detail sits on the answer itself, never under a nested "data".
    const QJsonObject object = answer.toObject();
    EmjPackDetail detail;
    const QJsonValue pack = object.value(QLatin1StringView("pack"));
    // The pack is set only when "pack" is an object. It is read before "installed" because
    // packInstalled is handed the pack just read.
    if (pack.isObject()) detail.pack = EmjPack::from(pack.toObject());
    detail.items =
        recordsOf<EmjItem>(EmotionAPI::listRows(object.value(QLatin1StringView("items"))));
    detail.installed = api::packInstalled(object, detail.pack);
    return detail;
}

} // namespace

QCoro::Task<QList<CollectEmotion>> emotionCollectList() {
    auto loading = readBuilt(QStringLiteral("/collect/emotionList"), APIParams(), &buildCollects);
    co_return co_await std::move(loading);
}

QCoro::Task<QList<EmjPack>> emjMyPacks() {
    auto loading = readBuilt(QStringLiteral("/emj/myPacks"), APIParams(), &buildPacks);
    // Only the user's own packs are deduplicated by id; the store list comes back as the server
    // sent it.
    co_return api::dedupeById(co_await std::move(loading));
}

QCoro::Task<QList<EmjPack>> emjStoreList(QString keyword) {
    APIParams query;
    // An empty keyword sends no keyword parameter at all.
    if (!keyword.isEmpty()) query.insert(QStringLiteral("keyword"), keyword);
    auto loading = readBuilt(QStringLiteral("/emj/storeList"), query, &buildPacks);
    co_return co_await std::move(loading);
}

QCoro::Task<EmjPackDetail> emjPackDetail(qint64 packId) {
    auto loading = readBuilt(QStringLiteral("/emj/packDetail"), packQuery(packId), &buildDetail);
    co_return co_await std::move(loading);
}

QCoro::Task<QList<EmjItem>> emjPackItems(qint64 packId) {
    auto loading = readBuilt(QStringLiteral("/emj/packItems"), packQuery(packId), &buildItems);
    co_return co_await std::move(loading);
}

QCoro::Task<> emjInstall(qint64 packId) {
    // The answer is read as AnyJSON and then discarded.
    co_await APIClient::shared().get<AnyJSON>(QStringLiteral("/emj/install"), packQuery(packId),
                                              PathSuffix::zorq);
}

QCoro::Task<> emjUninstall(qint64 packId) {
    co_await APIClient::shared().get<AnyJSON>(QStringLiteral("/emj/uninstall"), packQuery(packId),
                                              PathSuffix::zorq);
}

} // namespace kivo::APIService
