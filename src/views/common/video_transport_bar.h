#pragma once

#include <QWidget>

class QMediaPlayer;
class QSlider;
class QToolButton;

namespace kivo {

// The transport bar under a video: play or pause, and the position slider.
// It drives the player it is given and follows its state; the player may be
// replaced or cleared at any time (a sheet that rebuilds its player).
class VideoTransportBar : public QWidget {
    Q_OBJECT
public:
    explicit VideoTransportBar(QWidget* parent = nullptr);

    void setPlayer(QMediaPlayer* player);
    QMediaPlayer* player() const { return m_player; }

    QToolButton* playButton() const { return m_play; }
    QSlider* positionSlider() const { return m_position; }

Q_SIGNALS:
    // The play button was pressed; emitted before the player is toggled.
    void playToggled();

private:
    void updatePlayButton();

    QMediaPlayer* m_player = nullptr;
    QToolButton* m_play = nullptr;
    QSlider* m_position = nullptr;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace kivo
