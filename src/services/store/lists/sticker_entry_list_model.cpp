/*
 * Shows a sticker set's entries, each row labelled only by its position as 表情 followed by the
 * 1-based row number. setEntries brings the list to a new set with small signals. A tail removal
 * or insertion covers the size difference, and one dataChanged spans the first to the last changed
 * row among the rows both lists share.
 */
#include "services/store/lists/sticker_entry_list_model.h"

#include <algorithm>

namespace kivo {

StickerEntryListModel::StickerEntryListModel(QObject* parent)
    : QAbstractListModel(parent) {
}

int StickerEntryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString StickerEntryListModel::accessibleName(int row) {
    // Example: row 0 reads 表情 1.
    return QStringLiteral("表情 ") + QString::number(row + 1);
}

QVariant StickerEntryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    const StickerEntry& entry = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return accessibleName(index.row());
    case UrlRole:
        return entry.url.value_or(QUrl());
    case EmotionRole:
        return entry.emotion;
    case WidthRole:
        return entry.w;
    case HeightRole:
        return entry.h;
    default:
        return {};
    }
}

QHash<int, QByteArray> StickerEntryListModel::roleNames() const {
    return {{UrlRole, "url"}, {EmotionRole, "emotion"}, {WidthRole, "w"}, {HeightRole, "h"}};
}

void StickerEntryListModel::setEntries(QList<StickerEntry> rows) {
    // Equal lists emit nothing.
    if (rows == m_rows) return;
    const int oldCount = int(m_rows.size());
    const int newCount = int(rows.size());
    const int common = std::min(oldCount, newCount);
    int firstChanged = -1;
    int lastChanged = -1;
    // Only the rows both lists share are compared; rows beyond them are covered by the removal or
    // insertion below.
    for (int i = 0; i < common; ++i) {
        if (m_rows.at(i) == rows.at(i)) continue;
        if (firstChanged < 0) firstChanged = i;
        lastChanged = i;
    }
    if (newCount < oldCount) {
        beginRemoveRows({}, newCount, oldCount - 1);
        m_rows.resize(newCount);
        endRemoveRows();
    } else if (newCount > oldCount) {
        beginInsertRows({}, oldCount, newCount - 1);
        m_rows.append(rows.mid(oldCount));
        endInsertRows();
    }
    // Every row from firstChanged to lastChanged is written, even unchanged ones, matching the
    // single dataChanged range. When nothing changed, firstChanged stays -1 and the loop does not
    // run.
    for (int i = firstChanged; i >= 0 && i <= lastChanged; ++i)
        m_rows[i] = rows.at(i);
    if (firstChanged >= 0) Q_EMIT dataChanged(index(firstChanged), index(lastChanged));
}

} // namespace kivo
