#pragma once

#include <QAbstractListModel>

namespace kivo {

// The built-in emoji in the catalogue's order: each row shows its character
// and is named by its code ("[微笑]").
class EmojiCatalogModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { AltRole = Qt::UserRole + 1 };

    explicit EmojiCatalogModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

} // namespace kivo
