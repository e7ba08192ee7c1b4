#pragma once

// Paints a row of the friends or groups list: the avatar (from the avatar
// cache; a grey person until it arrives), the name and, for a friend with a
// signature, the signature on one line below it. Rows have one height, so
// the list lays out without measuring each one.

#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QUrl>

class QAbstractItemView;

namespace kivo {

class ContactRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `avatarRole` holds the avatar path; `signRole` the second line, or -1
    // for rows with none.
    ContactRowDelegate(int avatarRole, int signRole, QAbstractItemView& view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static int rowHeight();

private:
    QImage avatarFor(const QString& path, qreal ratio) const;

    int m_avatarRole;
    int m_signRole;
    QPointer<QAbstractItemView> m_view;
    mutable QSet<QUrl> m_loading;
};

} // namespace kivo
