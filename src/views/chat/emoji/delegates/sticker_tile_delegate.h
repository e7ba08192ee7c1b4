#pragma once

// Paints one sticker tile: its picture in a 52-point rounded square,
// centred in its cell.

#include <QStyledItemDelegate>

namespace kivo {

class RemotePictureLoader;

class StickerTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    StickerTileDelegate(RemotePictureLoader* loader, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    RemotePictureLoader* m_loader;
};

} // namespace kivo
