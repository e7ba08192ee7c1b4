/*
 * Holds a deduplicated list of mini programs, with each row's cleaned name, resolved icon URL and
 * key computed once in makeRow, plus a hash from app id to row. update turns the shown list into a
 * new one by removing unwanted rows in runs, then walking the target to move, insert or refresh
 * rows. It falls back to a reset when either list is empty or the steps grow too many. The hash is
 * repaired after each removal, move and insertion, since rowOf drives the moves.
 */
#include "services/store/lists/mini_program_list_model.h"

#include "config/app_config.h"
#include "util/text_util.h"

#include <QSet>

namespace kivo {

MiniProgramListModel::MiniProgramListModel(QObject* parent)
    : QAbstractListModel(parent) {
}

int MiniProgramListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MiniProgramListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
    case NameRole:
        return row.name;
    case AppIdRole:
        return row.item.appId;
    case IconURLRole:
        return row.icon;
    case RowKeyRole:
        return row.key;
    case ItemRole:
        return QVariant::fromValue(row.item);
    default:
        return {};
    }
}

QHash<int, QByteArray> MiniProgramListModel::roleNames() const {
    return {{AppIdRole, "appId"},
            {NameRole, "name"},
            {IconURLRole, "iconURL"},
            {RowKeyRole, "rowKey"},
            {ItemRole, "item"}};
}

QList<MiniProgramItem> MiniProgramListModel::items() const {
    QList<MiniProgramItem> out;
    out.reserve(m_rows.size());
    for (const Row& row : m_rows)
        out.append(row.item);
    return out;
}

// Masking clears the sign bit, so the key is never negative.
qint64 MiniProgramListModel::rowKey(const QString& appId) {
    return qint64(qHash(appId) & 0x7fffffffffffffffULL);
}

QString MiniProgramListModel::displayName(const QString& name) {
    QString line = name;
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    line = line.simplified();
    // E.g. a 45-grapheme name keeps its first 40 graphemes plus an ellipsis.
    if (graphemeCount(line) > kMaxNameChars) line = graphemePrefix(line, kMaxNameChars) + u'…';
    return line;
}

MiniProgramListModel::Row MiniProgramListModel::makeRow(const MiniProgramItem& item) {
    Row row;
    row.item = item;
    row.name = displayName(item.name);
    // A name that cleans to nothing falls back to the cleaned app id.
    if (row.name.isEmpty()) row.name = displayName(item.appId);
    row.icon = AppConfig::resolveResourceURL(item.iconURL).value_or(QUrl());
    row.key = rowKey(item.appId);
    return row;
}

// Only writes entries; the caller clears any that name rows now gone.
void MiniProgramListModel::reindex(int first, int last) {
    for (int i = first; i <= last && i < m_rows.size(); ++i)
        m_index.insert(m_rows.at(i).item.appId, i);
}

void MiniProgramListModel::reset(const QList<Row>& rows) {
    beginResetModel();
    m_rows = rows;
    m_index.clear();
    reindex(0, int(m_rows.size()) - 1);
    endResetModel();
}

void MiniProgramListModel::update(const QList<MiniProgramItem>& items) {
    QList<Row> target;
    QSet<QString> wanted;
    target.reserve(items.size());
    for (const MiniProgramItem& item : items) {
        if (wanted.contains(item.appId)) continue;
        wanted.insert(item.appId);
        target.append(makeRow(item));
    }
    // With either side empty there is nothing to match, so a reset is used, and no signal at all
    // is sent when both are empty.
    if (m_rows.isEmpty() || target.isEmpty()) {
        if (!m_rows.isEmpty() || !target.isEmpty()) reset(target);
        return;
    }

    // Rows that go, bottom up, a run at a time.
    bool removed = false;
    // E.g. rows A, B, C, D with only A and D wanted lose B and C under one signal pair; going
    // bottom up keeps the rows above unshifted.
    for (int i = int(m_rows.size()) - 1; i >= 0;) {
        if (wanted.contains(m_rows.at(i).item.appId)) {
            --i;
            continue;
        }
        const int last = i;
        while (i >= 0 && !wanted.contains(m_rows.at(i).item.appId))
            --i;
        beginRemoveRows({}, i + 1, last);
        m_rows.remove(i + 1, last - i);
        endRemoveRows();
        removed = true;
    }
    if (removed) {
        m_index.clear();
        reindex(0, int(m_rows.size()) - 1);
    }

    // Rows that stay are moved into place, new ones inserted, changed ones
    // reported.
    int steps = 0;
    for (int i = 0; i < target.size(); ++i) {
        const Row& wantedRow = target.at(i);
        if (i < m_rows.size() && m_rows.at(i).item.appId == wantedRow.item.appId) {
            if (!(m_rows.at(i).item == wantedRow.item)) {
                m_rows[i] = wantedRow;
                Q_EMIT dataChanged(index(i), index(i));
            }
            continue;
        }
        // Each move and each run of insertions is one step; the 65th resets the model to the
        // target.
        if (++steps > kMaxInPlaceSteps) return reset(target);
        // Rows before i already hold the target's first i ids, so a present id lies below i.
        const int from = rowOf(wantedRow.item.appId);
        if (from > i) {
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
            // The move shifted rows i to from down by one; only those are re-indexed.
            reindex(i, from);
            if (!(m_rows.at(i).item == wantedRow.item)) {
                m_rows[i] = wantedRow;
                Q_EMIT dataChanged(index(i), index(i));
            }
            continue;
        }
        // The id is new: the run of consecutive new ids goes in under one signal pair, and i jumps
        // past it.
        int end = i;
        while (end < target.size() && rowOf(target.at(end).item.appId) < 0)
            ++end;
        beginInsertRows({}, i, end - 1);
        for (int k = i; k < end; ++k)
            m_rows.insert(k, target.at(k));
        endInsertRows();
        reindex(i, int(m_rows.size()) - 1);
        i = end - 1;
    }
}

} // namespace kivo
