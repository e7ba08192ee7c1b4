#pragma once

// Paints one comment: the author and the time on one line, the text below,
// wrapping.

#include "views/official_account/mp_row_list_view.h"

namespace kivo {

class MpCommentRowDelegate : public MpRowDelegate {
    Q_OBJECT
public:
    using MpRowDelegate::MpRowDelegate;

    int rowHeight(const QModelIndex& index, int width) const override;
    int estimatedRowHeight() const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace kivo
