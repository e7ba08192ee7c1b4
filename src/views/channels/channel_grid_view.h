#pragma once

// The feed's grid of video cards. Besides painting, it tells which cards
// came into view (each time one enters the viewport, again after it left,
// never per repaint) and turns clicks on a card's cover or heart into play
// and like requests.

#include "models/channels/channel_video.h"
#include "views/common/card_grid_view.h"

#include <QList>
#include <QSet>

namespace kivo {

class ChannelCardDelegate;

class ChannelGridView : public CardGridView {
    Q_OBJECT
public:
    explicit ChannelGridView(QWidget* parent = nullptr);

    ChannelCardDelegate* cardDelegate() const { return m_delegate; }
    void setModel(QAbstractItemModel* model) override;
    // Re-reads which cards are in view and reports those that entered.
    void updateVisibleCards();

Q_SIGNALS:
    // Video ids whose cards entered the viewport, in grid order.
    void cardsEntered(const QList<qint64>& ids);
    void playRequested(const kivo::ChannelVideo& video);
    void likeRequested(const kivo::ChannelVideo& video);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

private:
    ChannelCardDelegate* m_delegate = nullptr;
    QSet<qint64> m_visibleIds;
};

} // namespace kivo
