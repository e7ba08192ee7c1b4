#pragma once

// Plays one moment's video in a sheet: "视频" and "关闭" over the video with
// its transport bar, which can take both onto the whole screen. The player
// exists only while the sheet is open: each opening starts from the
// beginning, and closing the sheet in any way stops the sound at once and
// releases the player. Minimising and restoring the window is no closing.

#include <QDialog>
#include <QUrl>

class QMediaPlayer;
class QAudioOutput;
class QPushButton;
class QVideoWidget;

namespace kivo {

class VideoTransportBar;

class MomentVideoPlayerSheet : public QDialog {
    Q_OBJECT
public:
    explicit MomentVideoPlayerSheet(const QUrl& url, QWidget* parent = nullptr);
    ~MomentVideoPlayerSheet() override;

    QUrl url() const { return m_url; }
    // The player while the sheet is shown; null otherwise.
    QMediaPlayer* player() const { return m_player; }
    QPushButton* closeButton() const { return m_close; }
    VideoTransportBar* transportBar() const { return m_transport; }
    // The video with its bar, as full screen shows them.
    QWidget* stage() const { return m_stage; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void release();

    QUrl m_url;
    QWidget* m_stage = nullptr;
    QVideoWidget* m_video = nullptr;
    VideoTransportBar* m_transport = nullptr;
    QPushButton* m_close = nullptr;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
};

} // namespace kivo
