#pragma once

#include <QPointer>
#include <QWidget>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;

namespace kivo {

// The transport bar under a video: play or pause, the position slider, the
// elapsed and total time, the volume and, where it is given an area, full
// screen. It drives the player it is given and follows its state; the player
// may be replaced or cleared at any time (a sheet that rebuilds its player).
class VideoTransportBar : public QWidget {
    Q_OBJECT
public:
    explicit VideoTransportBar(QWidget* parent = nullptr);

    void setPlayer(QMediaPlayer* player);
    QMediaPlayer* player() const { return m_player; }

    // The widget that full screen fills the screen with: the video with this
    // bar in it. Without one the full-screen button stays hidden.
    void setFullScreenArea(QWidget* area);
    bool isFullScreen() const { return m_fullScreen; }
    // Takes the area out of its window onto the whole screen, or puts it
    // back in its place. Escape, and the desktop closing or restoring the
    // full-screen window, put it back too.
    void setFullScreen(bool on);

    // "elapsed / total" in minutes and seconds, with hours for a video that
    // has them.
    static QString timeText(qint64 elapsedMs, qint64 totalMs);

    QToolButton* playButton() const { return m_play; }
    QSlider* positionSlider() const { return m_position; }
    QLabel* timeLabel() const { return m_time; }
    QSlider* volumeSlider() const { return m_volume; }
    QToolButton* fullScreenButton() const { return m_fullScreenButton; }

Q_SIGNALS:
    // The play button was pressed; emitted before the player is toggled.
    void playToggled();
    void fullScreenChanged(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeVolume();
    void setAudioOutput(QAudioOutput* output);
    void updatePlayButton();
    void updateTime();
    void updateVolume();
    void updateFullScreenButton();

    QMediaPlayer* m_player = nullptr;
    QPointer<QAudioOutput> m_audio;
    qint64 m_duration = 0;
    QToolButton* m_play = nullptr;
    QSlider* m_position = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_volumeSymbol = nullptr;
    QSlider* m_volume = nullptr;
    QToolButton* m_fullScreenButton = nullptr;
    QList<QMetaObject::Connection> m_connections;
    QMetaObject::Connection m_audioConnection;

    QPointer<QWidget> m_area;
    bool m_fullScreen = false;
    // Set while the area changes window, whose state events are our own.
    bool m_switching = false;
    Qt::WindowFlags m_areaFlags;
};

} // namespace kivo
