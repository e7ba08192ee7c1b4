#pragma once

#include <QHash>

namespace kivo {

// The id → row map behind the store's list models, so that finding a row
// never scans the list. A list may hold one id twice (a restored cache is not
// de-duplicated); the map then names the upper row, the one a lookup by id in
// list order would find.
//
// `Rows` is any list with size() and at(); `IdOf` reads a row's id.
class IdRowIndex {
public:
    // -1 when no row has that id.
    int rowOf(qint64 id) const { return m_rows.value(id, -1); }
    bool contains(qint64 id) const { return m_rows.contains(id); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    void clear() { m_rows.clear(); }

    // Indexes a whole new list.
    template <class Rows, class IdOf> void rebuild(const Rows& rows, IdOf idOf) {
        m_rows.clear();
        m_rows.reserve(rows.size());
        // Bottom up, so that the upper row of an id is written last.
        for (int i = int(rows.size()) - 1; i >= 0; --i)
            m_rows.insert(idOf(rows.at(i)), i);
    }

    // Re-reads the rows first..last after they changed place (a move, an
    // insertion or a removal above them shifted them); rows outside the range
    // are as they were.
    template <class Rows, class IdOf>
    void reindex(const Rows& rows, IdOf idOf, int first, int last) {
        for (int i = last; i >= first; --i) {
            const qint64 id = idOf(rows.at(i));
            const int known = rowOf(id);
            // A row above the range keeps its id; one inside or below it
            // gives way to this one.
            if (known < 0 || known >= first) m_rows.insert(id, i);
        }
    }

    // Indexes rows appended from row `first` to the end.
    template <class Rows, class IdOf> void appended(const Rows& rows, IdOf idOf, int first) {
        for (int i = first; i < int(rows.size()); ++i) {
            const qint64 id = idOf(rows.at(i));
            if (!m_rows.contains(id)) m_rows.insert(id, i);
        }
    }

    // After the row that held `id` at `row` was taken out of the list: the
    // rows below it moved up by one, and a lower row with the same id, if
    // any, becomes the indexed one.
    template <class Rows, class IdOf>
    void removed(const Rows& rows, IdOf idOf, qint64 id, int row) {
        if (rowOf(id) == row) m_rows.remove(id);
        reindex(rows, idOf, row, int(rows.size()) - 1);
    }

private:
    QHash<qint64, int> m_rows;
};

} // namespace kivo
