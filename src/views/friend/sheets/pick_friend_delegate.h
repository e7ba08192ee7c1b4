#pragma once

// Paints a row of the group-creation picker: the tick mark (accent when the
// friend is ticked), the avatar and the display name.

#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QUrl>

class QAbstractItemView;

namespace kivo {

class PickFriendDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    PickFriendDelegate(const QSet<qint64>& selected, QAbstractItemView& view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const QSet<qint64>& m_selected;
    QPointer<QAbstractItemView> m_view;
    mutable QSet<QUrl> m_loading;
};

} // namespace kivo
