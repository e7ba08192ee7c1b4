#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace fakezorq {

class FakeZorq;
struct RecordedRequest;

// The stickers and favourites of the demo world: a sticker store of packs
// (one whose item list is empty while its detail holds the stickers, one
// with a sticker whose thumbnail is empty), each viewer's installed packs,
// favourite stickers and favourite messages. Installs, removals, favourites
// added from a chat and deletes are remembered per signed-in viewer; the
// pictures are drawn on request.
class DemoEmotions {
public:
    using ViewerOf = std::function<std::optional<qint64>(const RecordedRequest&)>;

    static constexpr qint64 kBearPack = 201;   // installed for the demo user
    static constexpr qint64 kCatPack = 202;    // in the store, not installed
    static constexpr qint64 kCheerPack = 203;  // a sticker with an empty thumbnail
    static constexpr qint64 kDetailPack = 204; // items only in its detail

    DemoEmotions();

    // Routes /collect/* and /emj/* and the pictures they name.
    void install(FakeZorq& http, ViewerOf viewerOf);

    // Test hooks: the server's own state.
    QSet<qint64> installedPacks(qint64 viewer) const;
    QList<qint64> favouriteIds(qint64 viewer) const;
    // Fills a viewer's favourites and a pack with many rows (benchmarks).
    void setFavourites(qint64 viewer, const QList<QJsonObject>& rows);
    void setPackItems(qint64 packId, const QList<QJsonObject>& items);

private:
    struct Pack {
        qint64 id = 0;
        QString name;
        QString cover;
        QList<QJsonObject> items;
        bool itemsOnlyInDetail = false;
    };

    const Pack* pack(qint64 id) const;
    QJsonObject packJson(const Pack& pack, qint64 viewer) const;
    QStringList picturePaths() const;
    void seedViewer(qint64 viewer);

    QList<Pack> m_packs;
    QHash<qint64, QList<qint64>> m_installed;       // viewer -> packs, in install order
    QHash<qint64, QList<QJsonObject>> m_stickers;   // viewer -> favourite stickers
    QHash<qint64, QList<QJsonObject>> m_favourites; // viewer -> favourite messages
    QSet<qint64> m_seeded;
    qint64 m_nextId = 60000;
};

} // namespace fakezorq
