#pragma once

// The channels tab: the short-video feed of the store as a grid of cards,
// with the feed kind, refresh, the notice and publishing sheets in the
// header, "加载更多" under the grid, and the player sheet for a card. The
// feed, its paging and loading live in the store; the view keeps which
// sheet is up. Each card that comes into view reports one view of its
// video.

#include "models/channels/channel_video.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>

class QPushButton;
class QStackedWidget;

namespace kivo {

class ChannelGridView;
class FeedStore;
class SegmentedControl;

class ChannelsView : public QWidget {
    Q_OBJECT
public:
    explicit ChannelsView(FeedStore& feeds, QWidget* parent = nullptr);

    SegmentedControl* feedControl() const { return m_feedControl; }
    QPushButton* notifyButton() const { return m_notify; }
    QPushButton* publishButton() const { return m_publish; }
    QPushButton* refreshButton() const { return m_refresh; }
    QWidget* spinner() const { return m_spinner; }
    ChannelGridView* grid() const { return m_grid; }
    QPushButton* loadMoreButton() const { return m_loadMore; }
    QPushButton* reloadButton() const { return m_reload; }
    bool showsEmptyState() const;
    // The sheet up now; null when none.
    QDialog* presentedSheet() const { return m_sheet; }

    void openPlayer(const ChannelVideo& video);
    void openPublish();
    void openNotify();

    // Builds the player sheet (tests hand in a stand-in player).
    using PlayerFactory = std::function<QDialog*(FeedStore&, const ChannelVideo&, QWidget*)>;
    void setPlayerFactory(PlayerFactory factory) { m_playerFactory = std::move(factory); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeEmptyState();
    void render();
    void present(QDialog* sheet);

    FeedStore& m_feeds;
    SegmentedControl* m_feedControl = nullptr;
    QPushButton* m_notify = nullptr;
    QPushButton* m_publish = nullptr;
    QPushButton* m_refresh = nullptr;
    QWidget* m_spinner = nullptr;
    QStackedWidget* m_content = nullptr;
    ChannelGridView* m_grid = nullptr;
    QPushButton* m_loadMore = nullptr;
    QPushButton* m_reload = nullptr;
    QPointer<QDialog> m_sheet;
    PlayerFactory m_playerFactory;
};

} // namespace kivo
