#pragma once

#include <QDialog>
#include <QUrl>

class QMediaPlayer;
class QToolButton;
class QPushButton;
class QVideoWidget;

namespace kivo {

class VideoTransportBar;

// Plays one video of the conversation. The player exists only while the
// sheet is open and waits for the user to start it; "关闭", over the top
// trailing corner, closes the sheet like any other dismissal.
class VideoPlayerSheet : public QDialog {
    Q_OBJECT
public:
    explicit VideoPlayerSheet(const QUrl& url, QWidget* parent = nullptr);

    QMediaPlayer* player() const { return m_player; }
    QVideoWidget* video() const { return m_video; }
    QPushButton* closeButton() const { return m_close; }
    QToolButton* playButton() const;
    VideoTransportBar* transport() const { return m_transport; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QMediaPlayer* m_player = nullptr;
    QVideoWidget* m_video = nullptr;
    QPushButton* m_close = nullptr;
    VideoTransportBar* m_transport = nullptr;
};

} // namespace kivo
