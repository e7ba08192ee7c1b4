#pragma once

#include "models/stickers/emj_pack.h"
#include "services/store/lists/feed_list_model.h"

#include <QList>

namespace kivo {

// Sticker packs in the server's order (the installed packs, the store's
// search), found by id; a list equal to the shown one changes nothing.
class EmjPackListModel : public FeedListModel<EmjPack, EmjPackListModel> {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        CoverRole, // QUrl of the cover, invalid without one
        InstalledRole,
        PackRole, // the whole EmjPack
    };
    Q_ENUM(Role)

    explicit EmjPackListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<EmjPack>& packs() const { return m_rows; }
    // The list as the server now gives it; nothing moves when it is the same.
    void setPacks(QList<EmjPack> packs);

    static QList<int> changedRoles(const EmjPack& before, const EmjPack& after);
};

} // namespace kivo
