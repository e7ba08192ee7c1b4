#pragma once

#include "services/store/lists/id_row_index.h"

#include <QList>
#include <QSet>

namespace kivo {

// Brings a list model's rows to a new list by id, through row signals
// instead of a reset, so views keep their scroll and selection: rows whose
// id is gone are removed, rows that stay are moved to their new place and
// updated where their record changed, new ids are inserted. A refresh that
// changes one record costs one pass over the list and announces one row.
//
// `Ops` is the model's side: remove(first, last), move(from, to) with
// from > to, insert(at, row), append(rows) (one block at the end) and
// update(at, row); each wraps its own begin/end signals and keeps the
// model's per-row columns. `rows` is the
// model's live list, which those operations change.
template <class Row, class IdOf, class Ops>
void replaceRowsById(const QList<Row>& rows, const QList<Row>& next, IdRowIndex& index, IdOf idOf,
                     Ops& ops) {
    // A first load has nothing to keep: one block.
    if (rows.isEmpty()) {
        if (!next.isEmpty()) {
            ops.append(next);
            index.rebuild(rows, idOf);
        }
        return;
    }
    QSet<qint64> kept;
    kept.reserve(next.size());
    for (const Row& row : next)
        kept.insert(idOf(row));

    // Runs of rows whose id is gone, bottom up, so the upper rows keep
    // their places.
    bool removedAny = false;
    for (int last = int(rows.size()) - 1; last >= 0;) {
        if (kept.contains(idOf(rows.at(last)))) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !kept.contains(idOf(rows.at(first - 1))))
            --first;
        ops.remove(first, last);
        removedAny = true;
        last = first - 1;
    }
    if (removedAny) index.rebuild(rows, idOf);

    for (int i = 0; i < int(next.size()); ++i) {
        const Row& wanted = next.at(i);
        const qint64 id = idOf(wanted);
        if (i < rows.size() && idOf(rows.at(i)) == id) {
            if (!(rows.at(i) == wanted)) ops.update(i, wanted);
            continue;
        }
        // The row of that id further down, if any; a row above is one
        // already placed (an id the new list holds twice) and stays.
        const int from = index.rowOf(id);
        if (from > i) {
            ops.move(from, i);
            index.reindex(rows, idOf, i, from);
            if (!(rows.at(i) == wanted)) ops.update(i, wanted);
        } else {
            ops.insert(i, wanted);
            index.reindex(rows, idOf, i, int(rows.size()) - 1);
        }
    }
    // Rows left below the new list's end: second copies of an id.
    if (rows.size() > next.size()) {
        ops.remove(int(next.size()), int(rows.size()) - 1);
        index.rebuild(rows, idOf);
    }
}

} // namespace kivo
