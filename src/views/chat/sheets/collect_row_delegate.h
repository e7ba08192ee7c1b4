#pragma once

// Paints one favourite: the thumbnail when it has one, then the title (at
// most two lines) over its time in the caption style. Every row has the
// same height, so a long list costs what the screen shows.

#include <QStyledItemDelegate>

namespace kivo {

class RemotePictureLoader;

class CollectRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CollectRowDelegate(RemotePictureLoader* loader, QObject* parent = nullptr);

    static int rowHeight(const QFont& base);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    RemotePictureLoader* m_loader;
};

} // namespace kivo
