#pragma once

// Paints one article row of the hub: the thumbnail, the title in at most
// two lines, the account name and the read count, over a divider indented
// past the thumbnail.

#include "views/official_account/mp_row_list_view.h"

namespace kivo {

class MpArticleRowDelegate : public MpRowDelegate {
    Q_OBJECT
public:
    using MpRowDelegate::MpRowDelegate;

    int rowHeight(const QModelIndex& index, int width) const override;
    int estimatedRowHeight() const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The text under the title: the account name, then the reads when any.
    static QString readsText(qint64 viewCount);
};

} // namespace kivo
