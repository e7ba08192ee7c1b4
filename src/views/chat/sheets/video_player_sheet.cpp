#include "views/chat/sheets/video_player_sheet.h"

#include "views/chat/chat_style.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QMediaPlayer>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace kivo {

using namespace ChatStyle;

VideoPlayerSheet::VideoPlayerSheet(const QUrl& url, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("视频"));
    setMinimumSize(kVideoMinWidth, kVideoMinHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_video = new QVideoWidget(this);
    layout->addWidget(m_video, 1);

    // The transport bar of a video view: play or pause, and the position.
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(8, 6, 8, 6);
    m_play = new QToolButton(this);
    m_play->setAutoRaise(true);
    controls->addWidget(m_play);
    m_position = new QSlider(Qt::Horizontal, this);
    m_position->setAccessibleName(QStringLiteral("播放进度"));
    controls->addWidget(m_position, 1);
    layout->addLayout(controls);

    m_player = new QMediaPlayer(this);
    m_player->setAudioOutput(new QAudioOutput(m_player));
    m_player->setVideoOutput(m_video);
    m_player->setSource(url);

    connect(m_play, &QToolButton::clicked, this, [this] {
        if (m_player->playbackState() == QMediaPlayer::PlayingState)
            m_player->pause();
        else
            m_player->play();
    });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this,
            &VideoPlayerSheet::updatePlayButton);
    connect(m_player, &QMediaPlayer::durationChanged, this,
            [this](qint64 duration) { m_position->setRange(0, int(duration)); });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        if (!m_position->isSliderDown()) m_position->setValue(int(position));
    });
    connect(m_position, &QSlider::sliderMoved, m_player, &QMediaPlayer::setPosition);
    updatePlayButton();

    m_close = new QPushButton(QStringLiteral("关闭"), this);
    m_close->setAccessibleName(QStringLiteral("关闭"));
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    m_close->adjustSize();
    m_close->raise();
}

void VideoPlayerSheet::updatePlayButton() {
    const bool playing = m_player->playbackState() == QMediaPlayer::PlayingState;
    m_play->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    const QString name = playing ? QStringLiteral("暂停") : QStringLiteral("播放");
    m_play->setToolTip(name);
    m_play->setAccessibleName(name);
}

void VideoPlayerSheet::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    m_close->move(width() - m_close->width() - kVideoCloseMargin, kVideoCloseMargin);
    m_close->raise();
}

} // namespace kivo
