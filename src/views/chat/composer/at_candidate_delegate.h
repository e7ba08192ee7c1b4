#pragma once

#include <QStyledItemDelegate>

namespace kivo {

// Paints a row of the @ picker: the everyone entry as a line of text, a
// member as its avatar and name.
class AtCandidateDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static int everyoneRowHeight(const QFont& font);
    static int memberRowHeight();

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace kivo
