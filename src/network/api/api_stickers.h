#pragma once

#include "models/stickers/collect_emotion.h"
#include "models/stickers/emj_item.h"
#include "models/stickers/emj_pack.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo::APIService {

struct EmjPackDetail {
    std::optional<EmjPack> pack;
    QList<EmjItem> items;
    bool installed = false;
};

// The user's favourite stickers.
QCoro::Task<QList<CollectEmotion>> emotionCollectList();
// The installed packs, each once.
QCoro::Task<QList<EmjPack>> emjMyPacks();
// The store's packs; the keyword is sent as typed, and not at all when empty.
QCoro::Task<QList<EmjPack>> emjStoreList(QString keyword);
QCoro::Task<EmjPackDetail> emjPackDetail(qint64 packId);
QCoro::Task<QList<EmjItem>> emjPackItems(qint64 packId);
QCoro::Task<> emjInstall(qint64 packId);
QCoro::Task<> emjUninstall(qint64 packId);

} // namespace kivo::APIService
