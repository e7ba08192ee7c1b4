#include "views/common/painted_list_view.h"

namespace kivo {

PaintedListView::PaintedListView(QWidget* parent)
    : QListView(parent) {
    PaintedListAccessible::install();
}

void PaintedListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Past the list view's own step, which tells assistive technology of
    // the current row by a child number that these rows do not use.
    QAbstractItemView::currentChanged(current, previous);
    PaintedListAccessible::reportCurrentRow(*this);
}

} // namespace kivo
