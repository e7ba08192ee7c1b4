#include "network/api/api_stickers.h"

#include "models/stickers/emotion_list_rows.h"
#include "network/api/api_helpers.h"
#include "network/api_client.h"
#include "network/api_request.h"

#include <QJsonArray>

namespace kivo::APIService {

namespace {

// Every sticker request is one GET to the suffixed path.
QCoro::Task<AnyJSON> read(QString path, APIParams query) {
    co_return co_await APIClient::shared().get<AnyJSON>(path, query, PathSuffix::zorq);
}

QCoro::Task<AnyJSON> readPack(QString path, qint64 packId) {
    const APIParams query{{QStringLiteral("packId"), packId}};
    co_return co_await read(path, query);
}

} // namespace

QCoro::Task<QList<CollectEmotion>> emotionCollectList() {
    const AnyJSON answer = co_await read(QStringLiteral("/collect/emotionList"), APIParams());
    // A "data" list wins over the other list keys here.
    const QJsonValue data =
        answer.isObject() ? answer.toObject().value(QLatin1StringView("data")) : QJsonValue();
    const QList<QJsonObject> rows =
        data.isArray() ? objectsOf(data.toArray()) : EmotionAPI::listRows(answer);
    co_return recordsOf<CollectEmotion>(rows);
}

QCoro::Task<QList<EmjPack>> emjMyPacks() {
    const AnyJSON answer = co_await read(QStringLiteral("/emj/myPacks"), APIParams());
    co_return api::dedupeById(recordsOf<EmjPack>(EmotionAPI::listRows(answer)));
}

QCoro::Task<QList<EmjPack>> emjStoreList(QString keyword) {
    APIParams query;
    if (!keyword.isEmpty()) query.insert(QStringLiteral("keyword"), keyword);
    const AnyJSON answer = co_await read(QStringLiteral("/emj/storeList"), query);
    co_return recordsOf<EmjPack>(EmotionAPI::listRows(answer));
}

QCoro::Task<EmjPackDetail> emjPackDetail(qint64 packId) {
    const AnyJSON answer = co_await readPack(QStringLiteral("/emj/packDetail"), packId);
    // The detail sits on the answer itself, never under a nested "data".
    const QJsonObject object = answer.toObject();
    EmjPackDetail detail;
    const QJsonValue pack = object.value(QLatin1StringView("pack"));
    if (pack.isObject()) detail.pack = EmjPack::from(pack.toObject());
    detail.items =
        recordsOf<EmjItem>(EmotionAPI::listRows(object.value(QLatin1StringView("items"))));
    detail.installed = api::packInstalled(object, detail.pack);
    co_return detail;
}

QCoro::Task<QList<EmjItem>> emjPackItems(qint64 packId) {
    const AnyJSON answer = co_await readPack(QStringLiteral("/emj/packItems"), packId);
    co_return recordsOf<EmjItem>(EmotionAPI::listRows(answer));
}

QCoro::Task<> emjInstall(qint64 packId) {
    co_await readPack(QStringLiteral("/emj/install"), packId);
}

QCoro::Task<> emjUninstall(qint64 packId) {
    co_await readPack(QStringLiteral("/emj/uninstall"), packId);
}

} // namespace kivo::APIService
