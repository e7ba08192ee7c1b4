#pragma once

// Paints one account card of the hub's grid: the avatar, the name with the
// verified seal, two lines of description and the follow line, on a white
// rounded card.

#include <QStyledItemDelegate>

namespace kivo {

class MpAccountCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MpAccountCardDelegate(QObject* parent = nullptr);

    // The card's height for the view's font.
    static int cardHeight(const QFont& base);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace kivo
