#pragma once

// Paints one article an account pushed, in its detail sheet: the title
// (wrapping) over the time, the cover on the right when it resolves, over a
// divider.

#include "views/official_account/mp_row_list_view.h"

namespace kivo {

class MpPushedArticleDelegate : public MpRowDelegate {
    Q_OBJECT
public:
    using MpRowDelegate::MpRowDelegate;

    int rowHeight(const QModelIndex& index, int width) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace kivo
