#pragma once

#include "services/store/lists/id_row_index.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

namespace kivo {

// What the store's paged feeds (moments, channels) share: rows of `Row` in
// the server's order, found by id through an index; a changed record
// rewrites its one row, a next page is one insertion at the end, and only a
// load from the start replaces the list.
//
// `Row` has a qint64 `id`; `Derived` (the feed's own model, which adds its
// roles and data()) gives `static QList<int> changedRoles(const Row&, const
// Row&)`, the roles to announce when a row changes.
template <class Row, class Derived> class FeedListModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    int count() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const Row& at(int row) const { return m_rows.at(row); }
    // The row of a record; -1 when it is not listed. Never scans the list.
    int rowOf(qint64 id) const { return m_index.rowOf(id); }
    bool contains(qint64 id) const { return m_index.contains(id); }
    std::optional<Row> find(qint64 id) const {
        const int row = rowOf(id);
        if (row < 0) return std::nullopt;
        return m_rows.at(row);
    }
    // The id of the last record: the paging cursor.
    std::optional<qint64> lastId() const {
        if (m_rows.isEmpty()) return std::nullopt;
        return m_rows.last().id;
    }

    // A load from the start: one model reset.
    void replaceAll(QList<Row> rows) {
        beginResetModel();
        m_rows = std::move(rows);
        m_index.rebuild(m_rows, idOf);
        endResetModel();
    }
    void clear() {
        if (m_rows.isEmpty()) return;
        replaceAll({});
    }
    // Appends, in page order, the records whose id is not listed yet; one
    // insertion. Gives the number appended.
    int appendNew(const QList<Row>& rows) {
        QList<Row> fresh;
        for (const Row& row : rows)
            if (!m_index.contains(row.id)) fresh.append(row);
        if (fresh.isEmpty()) return 0;
        const int first = int(m_rows.size());
        beginInsertRows({}, first, first + int(fresh.size()) - 1);
        m_rows.append(fresh);
        m_index.appended(m_rows, idOf, first);
        endInsertRows();
        return int(fresh.size());
    }
    // Writes a changed record into its row and announces the roles that
    // changed. Nothing when the record is not listed.
    void update(const Row& record) {
        const int row = rowOf(record.id);
        if (row >= 0) replaceRow(row, record);
    }

protected:
    explicit FeedListModel(QObject* parent)
        : QAbstractListModel(parent) {}

    // Takes a record out of the list; nothing when it is not listed.
    void remove(qint64 id) {
        const int row = rowOf(id);
        if (row < 0) return;
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        m_index.removed(m_rows, idOf, id, row);
        endRemoveRows();
    }

    void replaceRow(int row, const Row& record) {
        const QList<int> roles = Derived::changedRoles(m_rows.at(row), record);
        m_rows[row] = record;
        if (roles.isEmpty()) return;
        const QModelIndex at = index(row);
        Q_EMIT dataChanged(at, at, roles);
    }

    QList<Row> m_rows;

private:
    static qint64 idOf(const Row& row) { return row.id; }

    IdRowIndex m_index;
};

} // namespace kivo
