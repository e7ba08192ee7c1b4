#pragma once

// Paints one sticker-pack card: the cover over the pack's name on one line.
// The store's cards are larger and carry the "已装" badge on an installed
// pack's cover.

#include <QStyledItemDelegate>

namespace kivo {

class RemotePictureLoader;

class EmjPackCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Look { installedRow, store };

    EmjPackCardDelegate(Look look, RemotePictureLoader* loader, QObject* parent = nullptr);

    // The card's height for the view's font.
    static int cardHeight(Look look, const QFont& base);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Look m_look;
    RemotePictureLoader* m_loader;
};

} // namespace kivo
