#pragma once

// Paints moment cards from their cached layouts. The layout of a card is
// made once per moment, width and section state and kept until its moment
// changes (the view drops it then); painting only reads it. Pictures come
// from the remote picture loader, which names the card's moment id when
// they arrive.

#include "views/moments/delegates/moment_row_layout.h"

#include <QHash>
#include <QSet>
#include <QStyledItemDelegate>
#include <QUrl>

#include <functional>
#include <memory>

namespace kivo {

class MomentListModel;
class RemotePictureLoader;

class MomentRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // What each card is laid out with, asked per moment id.
    using ContextOf = std::function<MomentRowContext(qint64 id)>;

    MomentRowDelegate(MomentListModel& model, ContextOf contextOf, QObject* parent = nullptr);

    void setPictureLoader(RemotePictureLoader* loader) { m_pictures = loader; }
    // The view whose avatars repaint when they arrive.
    void setView(QAbstractItemView* view) { m_view = view; }

    // The moment a row draws: the first listed with the row's id.
    const MomentItem& liveItem(int row) const;
    std::shared_ptr<const MomentRowLayout> layoutFor(int row, int width) const;
    void dropLayout(qint64 id) { m_layouts.remove(id); }
    void dropAll() { m_layouts.clear(); }
    // How many layouts were made so far (for tests and benchmarks).
    int layoutsMade() const { return m_made; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Cached {
        int width = 0;
        MomentRowContext context;
        std::shared_ptr<const MomentRowLayout> layout;
    };
    void paintPicture(QPainter& painter, const MomentPictureCell& cell, qreal corner, qint64 rowKey,
                      bool spinner) const;

    MomentListModel& m_model;
    ContextOf m_contextOf;
    RemotePictureLoader* m_pictures = nullptr;
    QAbstractItemView* m_view = nullptr;
    mutable QHash<qint64, Cached> m_layouts;
    mutable QSet<QUrl> m_avatarsLoading;
    mutable int m_made = 0;
};

} // namespace kivo
