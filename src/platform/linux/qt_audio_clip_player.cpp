/*
 * Plays a clip held in memory by feeding a QBuffer to a QMediaPlayer, and turns the player's
 * status and error signals into started, finished and failed. m_started keeps started to at most
 * one emission. m_done makes the first of finished, failed, stop or destruction final, so no
 * signal reaches listeners after that.
 */
#include "platform/linux/qt_audio_clip_player.h"

#include "platform/linux/media_backend.h"

#include <QAudioOutput>
#include <QMediaPlayer>

namespace kivo {

QtAudioClipPlayer::QtAudioClipPlayer(QObject* parent)
    : AudioClipPlayer(parent) {
    MediaBackend::prepare();
    m_player = new QMediaPlayer(this);
    m_output = new QAudioOutput(this);
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) { onStatus(int(status)); });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& text) { onError(text); });
}

QtAudioClipPlayer::~QtAudioClipPlayer() {
    // Set before stopping, so status changes caused by stop itself are ignored and emit nothing.
    m_done = true;
    m_player->stop();
}

void QtAudioClipPlayer::play(const QByteArray& data) {
    // The buffer is a member, so the bytes outlive this call for as long as the player reads them.
    m_buffer.setData(data);
    m_buffer.open(QIODevice::ReadOnly);
    // Without a name the framework never looks at the bytes; any name will
    // do, the content decides.
    m_player->setSourceDevice(&m_buffer, QUrl(QStringLiteral("voice-clip")));
    m_player->play();
}

void QtAudioClipPlayer::stop() {
    m_done = true;
    m_player->stop();
}

void QtAudioClipPlayer::onStatus(int status) {
    if (m_done) return;
    switch (QMediaPlayer::MediaStatus(status)) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        if (!m_started) {
            m_started = true;
            Q_EMIT started();
        }
        break;
    case QMediaPlayer::EndOfMedia:
        // A clip that ends before a loaded status was seen still emits started first, so listeners
        // always see started before finished(true).
        if (!m_started) {
            m_started = true;
            Q_EMIT started();
        }
        m_done = true;
        Q_EMIT finished(true);
        break;
    case QMediaPlayer::InvalidMedia:
        onError(m_player->errorString());
        break;
    default:
        break;
    }
}

void QtAudioClipPlayer::onError(const QString& text) {
    if (m_done) return;
    m_done = true;
    // Once playback has started, an error ends it as an unsuccessful finish; before that it is a
    // failure with text, and the fixed message is used when the player gives none.
    if (m_started)
        Q_EMIT finished(false);
    else
        Q_EMIT failed(text.isEmpty() ? QStringLiteral("无法播放") : text);
}

} // namespace kivo
