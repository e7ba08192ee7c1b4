#pragma once

#include <QStyledItemDelegate>

namespace kivo {

// A chat file row: the kind's symbol in the accent, the name on one line
// and the detail line (kind, size, time) below it in the secondary colour.
class ChatFileRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role { DetailRole = Qt::UserRole + 10, SymbolRole };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace kivo
