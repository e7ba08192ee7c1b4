#pragma once

#include "models/stickers/sticker_entry.h"

#include <QAbstractListModel>
#include <QList>

namespace kivo {

// The tiles of one sticker grid (favourites, a pack's stickers), known by
// their place: the same sticker may stand twice. A new list is written over
// the old in place: equal rows stay, changed rows announce a change, and
// only the difference in length is inserted or removed.
class StickerEntryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        UrlRole = Qt::UserRole + 1, // QUrl, invalid without a picture
        EmotionRole,                // the path a tap sends
        WidthRole,
        HeightRole,
    };
    Q_ENUM(Role)

    explicit StickerEntryListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<StickerEntry>& entries() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const StickerEntry& at(int row) const { return m_rows.at(row); }

    void setEntries(QList<StickerEntry> rows);
    void clear() { setEntries({}); }

    // What a screen reader hears for a tile.
    static QString accessibleName(int row);

private:
    QList<StickerEntry> m_rows;
};

} // namespace kivo
