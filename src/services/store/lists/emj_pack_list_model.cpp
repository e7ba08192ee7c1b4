/*
 * Serves sticker packs from the shared FeedListModel rows. data() maps roles onto EmjPack fields
 * and resolves the cover through AppConfig. setPacks puts a whole server list in with one reset,
 * unless it equals the rows already shown.
 */
#include "services/store/lists/emj_pack_list_model.h"

#include "config/app_config.h"

namespace kivo {

EmjPackListModel::EmjPackListModel(QObject* parent)
    : FeedListModel(parent) {
}

QVariant EmjPackListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    const EmjPack& pack = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
    case NameRole:
        return pack.name;
    case IdRole:
        return pack.id;
    case CoverRole:
        return AppConfig::resolveResourceURL(pack.coverURL).value_or(QUrl());
    case InstalledRole:
        return pack.installed;
    case PackRole:
        return QVariant::fromValue(pack);
    default:
        return {};
    }
}

QHash<int, QByteArray> EmjPackListModel::roleNames() const {
    return {{IdRole, "packId"},
            {NameRole, "name"},
            {CoverRole, "cover"},
            {InstalledRole, "installed"},
            {PackRole, "pack"}};
}

void EmjPackListModel::setPacks(QList<EmjPack> packs) {
    // Whole lists are compared, order included. The same packs in the same order skip the reset,
    // so views keep their state; any single difference resets every row.
    if (packs == m_rows) return;
    replaceAll(std::move(packs));
}

QList<int> EmjPackListModel::changedRoles(const EmjPack& before, const EmjPack& after) {
    // Any difference announces all seven roles, the three Qt roles included.
    if (before == after) return {};
    return {Qt::DisplayRole, Qt::AccessibleTextRole, Qt::ToolTipRole, NameRole,
            CoverRole,       InstalledRole,          PackRole};
}

} // namespace kivo
