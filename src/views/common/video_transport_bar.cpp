#include "views/common/video_transport_bar.h"

#include <QHBoxLayout>
#include <QMediaPlayer>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

namespace kivo {

VideoTransportBar::VideoTransportBar(QWidget* parent)
    : QWidget(parent) {
    auto* controls = new QHBoxLayout(this);
    controls->setContentsMargins(8, 6, 8, 6);
    m_play = new QToolButton(this);
    m_play->setAutoRaise(true);
    controls->addWidget(m_play);
    m_position = new QSlider(Qt::Horizontal, this);
    m_position->setAccessibleName(QStringLiteral("播放进度"));
    controls->addWidget(m_position, 1);

    connect(m_play, &QToolButton::clicked, this, [this] {
        Q_EMIT playToggled();
        if (!m_player) return;
        if (m_player->playbackState() == QMediaPlayer::PlayingState)
            m_player->pause();
        else
            m_player->play();
    });
    connect(m_position, &QSlider::sliderMoved, this, [this](int position) {
        if (m_player) m_player->setPosition(position);
    });
    updatePlayButton();
}

void VideoTransportBar::setPlayer(QMediaPlayer* player) {
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_player = player;
    m_position->setRange(0, 0);
    if (player) {
        m_connections << connect(player, &QMediaPlayer::playbackStateChanged, this,
                                 &VideoTransportBar::updatePlayButton);
        m_connections << connect(
            player, &QMediaPlayer::durationChanged, this,
            [this](qint64 duration) { m_position->setRange(0, int(duration)); });
        m_connections << connect(player, &QMediaPlayer::positionChanged, this,
                                 [this](qint64 position) {
                                     if (!m_position->isSliderDown())
                                         m_position->setValue(int(position));
                                 });
        m_connections << connect(player, &QObject::destroyed, this, [this] { setPlayer(nullptr); });
        m_position->setRange(0, int(player->duration()));
        m_position->setValue(int(player->position()));
    }
    updatePlayButton();
}

void VideoTransportBar::updatePlayButton() {
    const bool playing = m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
    m_play->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    const QString name = playing ? QStringLiteral("暂停") : QStringLiteral("播放");
    m_play->setToolTip(name);
    m_play->setAccessibleName(name);
}

} // namespace kivo
