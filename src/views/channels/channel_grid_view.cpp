/*
 * Shows the channel feed as a grid of cards painted by ChannelCardDelegate and keeps m_visibleIds,
 * the ids of the rows that were on screen at the last check. Scrolling, resizing, showing,
 * inserted rows, removed rows and a model reset each call updateVisibleCards. It compares the rows
 * now in view with that set and emits cardsEntered for the new ones. A left-button release is
 * tested against the heart area first and then the cover, and tooltips over those same areas are
 * answered here.
 */
#include "views/channels/channel_grid_view.h"

#include "config/app_config.h"
#include "services/avatars/remote_picture_loader.h"
#include "services/store/lists/channel_video_list_model.h"
#include "views/channels/channels_style.h"
#include "views/channels/delegates/channel_card_delegate.h"

#include <QHelpEvent>
#include <QHideEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace kivo {

namespace {
namespace F = ChannelsStyle::Feed;

// Returns the whole video record of a row; QVariant::value yields a default ChannelVideo if the
// role holds none.
ChannelVideo videoAt(const QModelIndex& index) {
    return index.data(ChannelVideoListModel::VideoRecordRole).value<ChannelVideo>();
}
} // namespace

ChannelGridView::ChannelGridView(QWidget* parent)
    : CardGridView(F::kMinColumn, F::kColumnSpacing, F::kRowSpacing, F::kGridPad, parent) {
    m_delegate = new ChannelCardDelegate(this);
    setItemDelegate(m_delegate);
    // Every card has the same height, taken once from the widget's font at construction.
    setCardHeight(ChannelCardDelegate::cardHeight(font()));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("视频"));
    // Covers arrive asynchronously, so any arrival repaints the viewport to let waiting cards draw
    // their pictures.
    connect(&RemotePictureLoader::shared(), &RemotePictureLoader::picturesArrived, this,
            [this] { viewport()->update(); });
}

void ChannelGridView::setModel(QAbstractItemModel* model) {
    // Drops every connection from the previous model to this view, including the lambdas below, so
    // an old model can no longer trigger updates.
    if (this->model()) this->model()->disconnect(this);
    CardGridView::setModel(model);
    // Ids from the old model mean nothing for the new one, so every row in view counts as entered.
    m_visibleIds.clear();
    if (!model) return;
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // Geometry is refreshed before the check so the rows in view are read against the changed
        // row count.
        updateGeometries();
        updateVisibleCards();
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
        updateGeometries();
        updateVisibleCards();
    });
    updateVisibleCards();
}

void ChannelGridView::updateVisibleCards() {
    // A hidden view reports nothing and leaves the set as it was.
    if (!isVisible() || !model()) return;
    const auto [first, last] = visibleRows();
    QSet<qint64> shown;
    QList<qint64> entered;
    // Ids that left view drop out of the set. For example, a set of {1, 2, 3} scrolled to rows
    // holding 2, 3 and 4 reports [4] and becomes {2, 3, 4}, so 1 is reported again when it
    // returns.
    for (int row = first; row <= last; ++row) {
        const qint64 id =
            model()->index(row, 0, rootIndex()).data(ChannelVideoListModel::IdRole).toLongLong();
        shown.insert(id);
        if (!m_visibleIds.contains(id)) entered.append(id);
    }
    m_visibleIds = std::move(shown);
    if (!entered.isEmpty()) Q_EMIT cardsEntered(entered);
}

void ChannelGridView::mouseReleaseEvent(QMouseEvent* event) {
    CardGridView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (!index.isValid()) return;
    const QRect card = visualRect(index);
    // The heart area is tested before the cover; a release outside both emits nothing.
    if (m_delegate->likeRect(card, index).contains(at))
        Q_EMIT likeRequested(videoAt(index));
    else if (ChannelCardDelegate::coverRect(card).contains(at))
        Q_EMIT playRequested(videoAt(index));
}

bool ChannelGridView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() &&
            ChannelCardDelegate::coverRect(visualRect(index)).contains(help->pos())) {
            // The play tooltip depends only on whether the video address resolves to a URL.
            const bool playable = AppConfig::resolveResourceURL(
                                      index.data(ChannelVideoListModel::VideoRole).toString())
                                      .has_value();
            QToolTip::showText(help->globalPos(),
                               playable ? QStringLiteral("播放") : QStringLiteral("无播放地址"),
                               viewport());
        } else if (index.isValid() &&
                   m_delegate->likeRect(visualRect(index), index).contains(help->pos())) {
            QToolTip::showText(help->globalPos(),
                               index.data(ChannelVideoListModel::LikedRole).toBool()
                                   ? QStringLiteral("取消点赞")
                                   : QStringLiteral("点赞"),
                               viewport());
        } else {
            QToolTip::hideText();
        }
        // Every tooltip event is consumed here, so the base view never shows a tooltip of its own.
        return true;
    }
    return CardGridView::viewportEvent(event);
}

void ChannelGridView::scrollContentsBy(int dx, int dy) {
    CardGridView::scrollContentsBy(dx, dy);
    updateVisibleCards();
}

void ChannelGridView::resizeEvent(QResizeEvent* event) {
    CardGridView::resizeEvent(event);
    updateVisibleCards();
}

void ChannelGridView::showEvent(QShowEvent* event) {
    CardGridView::showEvent(event);
    updateVisibleCards();
}

void ChannelGridView::hideEvent(QHideEvent* event) {
    CardGridView::hideEvent(event);
    // Shown again later, every card in view counts as shown anew; restoring
    // the minimised window shows them to nobody new.
    if (!event->spontaneous()) m_visibleIds.clear();
}

void ChannelGridView::rowsInserted(const QModelIndex& parent, int start, int end) {
    CardGridView::rowsInserted(parent, start, end);
    updateVisibleCards();
}

} // namespace kivo
