#include "fakezorq/demo_emotions.h"

#include "fakezorq/demo_pictures.h"
#include "fakezorq/fake_zorq.h"

#include <QJsonDocument>

namespace fakezorq {

namespace {

// "/collect/emotionList" becomes "/myzorq/collect/emotionList.zorq_x".
QString emotionRoute(const char* path) {
    return QStringLiteral("/myzorq") + QLatin1StringView(path) + QStringLiteral(".zorq_x");
}

Reply emotionSignedOut() {
    return Reply::envelope(false, 1001, QStringLiteral("未登录"));
}

// Stickers default to 120 × 120.
QJsonObject stickerItem(qint64 id, qint64 packId, const QString& file, const QString& thumb,
                        int size = 120) {
    return QJsonObject{{"id", id},           {"packId", packId}, {"file_url", file},
                       {"thumb_url", thumb}, {"width", size},    {"height", size}};
}

QJsonArray arrayOf(const QList<QJsonObject>& rows) {
    QJsonArray array;
    for (const QJsonObject& row : rows)
        array.append(row);
    return array;
}

} // namespace

DemoEmotions::DemoEmotions() {
    // Sticker ids are packId × 100 + index, so pack 201's third sticker is 20103; ids stay
    // distinct while a pack has fewer than 100 items.
    const auto packItems = [](qint64 packId, const QString& stem, int count) {
        QList<QJsonObject> items;
        for (int i = 1; i <= count; ++i) {
            const QString file = QStringLiteral("/demo/emj/%1-%2.png").arg(stem).arg(i);
            const QString thumb = QStringLiteral("/demo/emj/%1-%2-s.png").arg(stem).arg(i);
            items.append(stickerItem(packId * 100 + i, packId, file, thumb));
        }
        return items;
    };
    // Order matters: the constructor then edits m_packs[2] by position, which is the cheer pack,
    // blanking its fourth sticker's thumbnail. Only the holiday pack keeps its items for the
    // detail route alone.
    m_packs = {
        {kBearPack, QStringLiteral("小熊日常"), QStringLiteral("/demo/emj/bear-cover.png"),
         packItems(kBearPack, QStringLiteral("bear"), 8), false},
        {kCatPack, QStringLiteral("猫咪表情"), QStringLiteral("/demo/emj/cat-cover.png"),
         packItems(kCatPack, QStringLiteral("cat"), 6), false},
        {kCheerPack, QStringLiteral("加油打气"), QStringLiteral("/demo/emj/cheer-cover.png"),
         packItems(kCheerPack, QStringLiteral("cheer"), 4), false},
        {kDetailPack, QStringLiteral("节日祝福"), QStringLiteral("/demo/emj/holiday-cover.png"),
         packItems(kDetailPack, QStringLiteral("holiday"), 5), true},
    };
    // A sticker whose thumbnail is there but empty: it shows the placeholder
    // and sends its file.
    m_packs[2].items[3].insert(QStringLiteral("thumb_url"), QString());
}

// Runs once per viewer. m_seeded keeps later calls from resetting state the viewer has changed,
// even lists emptied on purpose. Seeds the bear pack as installed, two favourite stickers (one
// with url fields, one with its url inside JSON text under content) and three favourite messages,
// the last with no createTime.
void DemoEmotions::seedViewer(qint64 viewer) {
    if (m_seeded.contains(viewer)) return;
    m_seeded.insert(viewer);
    m_installed[viewer] = {kBearPack};
    m_stickers[viewer] = {
        QJsonObject{{"id", 50001}, {"url", "/demo/emj/fav-1.png"}, {"width", 120}, {"height", 120}},
        QJsonObject{{"id", 50002},
                    {"content", QStringLiteral("{\"url\":\"/demo/emj/fav-2.png\",\"width\":96,"
                                               "\"height\":96}")}},
    };
    m_favourites[viewer] = {
        QJsonObject{{"id", 51001},
                    {"title", "周末去西山徒步，七点半地铁站集合"},
                    {"msgType", "text"},
                    {"contentType", 1},
                    {"createTime", "2024-05-06 09:12"}},
        QJsonObject{{"id", 51002},
                    {"title", "[图片]"},
                    {"msgType", "image"},
                    {"contentType", 6},
                    {"thumbUrl", "/demo/images/lake.jpg"},
                    {"createTime", "2024-05-05 18:40"}},
        QJsonObject{{"id", 51003}, {"title", "一段没有时间的收藏"}, {"msgType", "text"}},
    };
}

// Linear search by id; an unknown id gives null. The pointer points into m_packs.
const DemoEmotions::Pack* DemoEmotions::pack(qint64 id) const {
    for (const Pack& p : m_packs)
        if (p.id == id) return &p;
    return nullptr;
}

// Here installed is 1 or 0, while packDetail's top-level installed is a Boolean.
QJsonObject DemoEmotions::packJson(const Pack& pack, qint64 viewer) const {
    return QJsonObject{{"id", pack.id},
                       {"name", pack.name},
                       {"cover_url", pack.cover},
                       {"description", pack.name + QStringLiteral("，一套可爱的表情")},
                       {"author", "Kivo"},
                       {"installed", m_installed.value(viewer).contains(pack.id) ? 1 : 0}};
}

// Every picture the routes can name at install time: the two seeded favourite stickers, each
// cover, each file and each non-empty thumbnail, so the blanked cheer thumbnail is left out. Urls
// added later through addEmotion are not in this list.
QStringList DemoEmotions::picturePaths() const {
    QStringList paths{QStringLiteral("/demo/emj/fav-1.png"), QStringLiteral("/demo/emj/fav-2.png")};
    for (const Pack& p : m_packs) {
        paths.append(p.cover);
        for (const QJsonObject& item : p.items) {
            paths.append(item.value(QLatin1StringView("file_url")).toString());
            const QString thumb = item.value(QLatin1StringView("thumb_url")).toString();
            if (!thumb.isEmpty()) paths.append(thumb);
        }
    }
    return paths;
}

// An unknown viewer gives an empty set.
QSet<qint64> DemoEmotions::installedPacks(qint64 viewer) const {
    const QList<qint64> packs = m_installed.value(viewer);
    return QSet<qint64>(packs.begin(), packs.end());
}

QList<qint64> DemoEmotions::favouriteIds(qint64 viewer) const {
    QList<qint64> ids;
    for (const QJsonObject& row : m_favourites.value(viewer))
        ids.append(row.value(QLatin1StringView("id")).toInteger());
    return ids;
}

// Seeding first marks the viewer as seeded, so its first route call does not swap these rows for
// the defaults.
void DemoEmotions::setFavourites(qint64 viewer, const QList<QJsonObject>& rows) {
    seedViewer(viewer);
    m_favourites[viewer] = rows;
}

// An unknown pack id changes nothing.
void DemoEmotions::setPackItems(qint64 packId, const QList<QJsonObject>& items) {
    for (Pack& p : m_packs)
        if (p.id == packId) p.items = items;
}

void DemoEmotions::install(FakeZorq& http, ViewerOf viewerOf) {
    installDemoPictures(http, picturePaths());
    // Each route answers for the signed-in viewer, whose world starts seeded.
    const auto route = [this, &http, viewerOf](const char* path, auto answer) {
        http.setHandler(emotionRoute(path),
                        [this, viewerOf, answer](const RecordedRequest& request) -> Reply {
                            const std::optional<qint64> viewer = viewerOf(request);
                            if (!viewer) return emotionSignedOut();
                            // Seeding before answer means a viewer's first request of any kind
                            // already sees the defaults.
                            seedViewer(*viewer);
                            return answer(request, *viewer);
                        });
    };
    route("/collect/emotionList", [this](const RecordedRequest&, qint64 viewer) {
        return Reply::success(arrayOf(m_stickers.value(viewer)));
    });
    // New stickers go to the front with the next shared id, 60001 first; width or height that is
    // not a number becomes 0.
    route("/collect/addEmotion", [this](const RecordedRequest& request, qint64 viewer) {
        const QString url = request.param(QStringLiteral("url"));
        if (url.isEmpty()) return Reply::failure(QStringLiteral("表情地址为空"));
        m_stickers[viewer].prepend(
            QJsonObject{{"id", ++m_nextId},
                        {"url", url},
                        {"width", request.param(QStringLiteral("width")).toInt()},
                        {"height", request.param(QStringLiteral("height")).toInt()}});
        return Reply::success();
    });
    // content must be JSON text of an object; invalid JSON or an array gives an empty object and a
    // failure. The row keeps all of content's keys, and id and createTime then replace any it had.
    route("/collect/addMsg", [this](const RecordedRequest& request, qint64 viewer) {
        const QJsonObject content =
            QJsonDocument::fromJson(request.param(QStringLiteral("content")).toUtf8()).object();
        if (content.isEmpty()) return Reply::failure(QStringLiteral("收藏内容为空"));
        QJsonObject row = content;
        row.insert(QStringLiteral("id"), ++m_nextId);
        row.insert(QStringLiteral("createTime"), QStringLiteral("2024-05-07 10:00"));
        m_favourites[viewer].prepend(row);
        return Reply::success();
    });
    route("/collect/msgList", [this](const RecordedRequest&, qint64 viewer) {
        return Reply::success(arrayOf(m_favourites.value(viewer)));
    });
    // Removes every row with that id and fails only if none matched; an id that is not a number
    // reads as 0.
    route("/collect/deleteMsg", [this](const RecordedRequest& request, qint64 viewer) {
        const qint64 id = request.param(QStringLiteral("id")).toLongLong();
        QList<QJsonObject>& rows = m_favourites[viewer];
        const qsizetype before = rows.size();
        rows.removeIf([id](const QJsonObject& row) {
            return row.value(QLatin1StringView("id")).toInteger() == id;
        });
        if (rows.size() == before) return Reply::failure(QStringLiteral("收藏不存在"));
        return Reply::success();
    });
    // Installed packs in install order; ids that name no pack are skipped.
    route("/emj/myPacks", [this](const RecordedRequest&, qint64 viewer) {
        QJsonArray rows;
        for (qint64 id : m_installed.value(viewer))
            if (const Pack* p = pack(id)) rows.append(packJson(*p, viewer));
        return Reply::success(QJsonObject{{"list", rows}});
    });
    // An empty keyword lists the whole store; otherwise a pack matches when its name contains the
    // keyword, case-sensitively.
    route("/emj/storeList", [this](const RecordedRequest& request, qint64 viewer) {
        const QString keyword = request.param(QStringLiteral("keyword"));
        QJsonArray rows;
        for (const Pack& p : m_packs)
            if (keyword.isEmpty() || p.name.contains(keyword)) rows.append(packJson(p, viewer));
        return Reply::success(QJsonObject{{"list", rows}});
    });
    // The holiday pack answers an empty list here, so its stickers appear only through packDetail.
    route("/emj/packItems", [this](const RecordedRequest& request, qint64) {
        const Pack* p = pack(request.param(QStringLiteral("packId")).toLongLong());
        if (!p) return Reply::failure(QStringLiteral("表情包不存在"));
        return Reply::success(p->itemsOnlyInDetail ? QJsonArray() : arrayOf(p->items));
    });
    route("/emj/packDetail", [this](const RecordedRequest& request, qint64 viewer) {
        const Pack* p = pack(request.param(QStringLiteral("packId")).toLongLong());
        if (!p) return Reply::failure(QStringLiteral("表情包不存在"));
        return Reply::success(
            QJsonObject{{"pack", packJson(*p, viewer)},
                        {"items", arrayOf(p->items)},
                        {"installed", m_installed.value(viewer).contains(p->id)}});
    });
    // Unknown packs are refused; a second install keeps one entry, so the order stays that of the
    // first install.
    route("/emj/install", [this](const RecordedRequest& request, qint64 viewer) {
        const qint64 id = request.param(QStringLiteral("packId")).toLongLong();
        if (!pack(id)) return Reply::failure(QStringLiteral("表情包不存在"));
        if (!m_installed[viewer].contains(id)) m_installed[viewer].append(id);
        return Reply::success();
    });
    // Always succeeds, even for a pack that was not installed or does not exist.
    route("/emj/uninstall", [this](const RecordedRequest& request, qint64 viewer) {
        m_installed[viewer].removeAll(request.param(QStringLiteral("packId")).toLongLong());
        return Reply::success();
    });
}

} // namespace fakezorq
