#pragma once

// Watches one short video: its title and author, follow and like through the
// feed (so the card and the sheet always agree), the player with our
// transport bar, and the comment column. The video plays while the sheet is
// open, minimised or not, and its bar can take the video area onto the whole
// screen; an address that is missing shows a placeholder, one that fails
// shows the player's error with a button to open it in the browser.

#include "models/channels/channel_video.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVideoWidget;

namespace kivo {

class ChannelCommentColumn;
class ChannelPlayerModel;
class ChannelPlayerState;
class FeedStore;
class VideoTransportBar;

class ChannelPlayerSheet : public QDialog {
    Q_OBJECT
public:
    // What the video area shows.
    enum class Area { video, missingAddress, loading, error };

    // A null `model` makes the sheet its own player model.
    ChannelPlayerSheet(FeedStore& feeds, const ChannelVideo& video, QWidget* parent = nullptr,
                       ChannelPlayerModel* model = nullptr);
    ~ChannelPlayerSheet() override;

    ChannelPlayerState* state() const { return m_state; }
    ChannelPlayerModel* model() const { return m_model; }
    Area area() const;
    QLabel* titleLabel() const { return m_title; }
    QLabel* nickLabel() const { return m_nick; }
    QPushButton* followButton() const { return m_follow; }
    QPushButton* likeButton() const { return m_like; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* browserButton() const { return m_browser; }
    QLabel* errorLabel() const { return m_errorText; }
    ChannelCommentColumn* comments() const { return m_comments; }
    VideoTransportBar* transportBar() const { return m_transport; }
    // What full screen shows: the video with its bar, or the area's
    // placeholder, indicator or error.
    QWidget* videoArea() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeTopBar();
    QWidget* makeVideoArea();
    void renderVideo();
    void renderArea();

    ChannelPlayerState* m_state = nullptr;
    ChannelPlayerModel* m_model = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_nick = nullptr;
    QPushButton* m_follow = nullptr;
    QPushButton* m_like = nullptr;
    QPushButton* m_close = nullptr;
    QStackedWidget* m_area = nullptr;
    QVideoWidget* m_videoWidget = nullptr;
    VideoTransportBar* m_transport = nullptr;
    QLabel* m_errorText = nullptr;
    QPushButton* m_browser = nullptr;
    ChannelCommentColumn* m_comments = nullptr;
    bool m_playing = false;
};

} // namespace kivo
