#pragma once

// Paints one bubble of the conversation with an official account: the
// user's on the right in the accent colour, the account's on the left in
// white; an article bubble shows its cover and title.

#include "views/official_account/mp_row_list_view.h"

namespace kivo {

class MpBubbleDelegate : public MpRowDelegate {
    Q_OBJECT
public:
    using MpRowDelegate::MpRowDelegate;

    int rowHeight(const QModelIndex& index, int width) const override;
    int estimatedRowHeight() const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Where the bubble of a row lies inside the row's rectangle.
    static QRect bubbleRect(const QModelIndex& index, const QRect& row);
};

} // namespace kivo
