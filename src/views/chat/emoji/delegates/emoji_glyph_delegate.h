#pragma once

// Paints one built-in emoji: its character, 28 points, centred in its cell.

#include <QStyledItemDelegate>

namespace kivo {

class EmojiGlyphDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace kivo
