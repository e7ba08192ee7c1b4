/*
 * Wraps one QMediaPlayer with loading and error state, and stamps each play and stop with a new
 * generation number. Status and error signals are mapped to ready, failed or ended outcomes and
 * queued with the generation that is current when they arrive. A queued outcome applies only if
 * that generation still matches and a source is set.
 */
#include "views/channels/channel_player_model.h"

#include "util/log.h"

#include <QAudioOutput>
#include <QTimer>

namespace kivo {

ChannelPlayerModel::ChannelPlayerModel(QObject* parent, Events events)
    : QObject(parent)
    , m_player(new QMediaPlayer(this)) {
    m_player->setAudioOutput(new QAudioOutput(m_player));
    // With fromCaller no player signals are connected, so only direct calls to onMediaStatus and
    // onMediaError drive the state.
    if (events == Events::fromCaller) return;
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &ChannelPlayerModel::onMediaStatus);
    connect(m_player, &QMediaPlayer::errorOccurred, this, &ChannelPlayerModel::onMediaError);
}

void ChannelPlayerModel::play(const QUrl& url) {
    // stop already moves the generation once and play moves it again. For example, from 0 a play
    // ends at 2, and an outcome queued at 2 is ignored once a later play or stop moves it on.
    stop();
    ++m_generation;
    setLoading(true);
    setError(QString());
    logLine(QStringLiteral("[channels] play ") + url.toString());
    m_source = url;
    m_player->setSource(url);
    m_player->play();
}

void ChannelPlayerModel::stop() {
    ++m_generation;
    m_player->pause();
    m_source.clear();
    m_player->setSource(QUrl());
    setLoading(false);
}

void ChannelPlayerModel::onMediaStatus(QMediaPlayer::MediaStatus status) {
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    // Both statuses map to ready; the first clears loading, so the second finds loading off and
    // does nothing.
    case QMediaPlayer::BufferedMedia:
        apply(m_generation, Outcome::ready, {});
        break;
    case QMediaPlayer::InvalidMedia:
        apply(m_generation, Outcome::failed, m_player->errorString());
        break;
    case QMediaPlayer::EndOfMedia:
        apply(m_generation, Outcome::ended, {});
        break;
    default:
        break;
    }
}

void ChannelPlayerModel::onMediaError(QMediaPlayer::Error error, const QString& text) {
    // A NoError report is ignored rather than recorded as a failure.
    if (error == QMediaPlayer::NoError) return;
    apply(m_generation, Outcome::failed, text);
}

void ChannelPlayerModel::apply(quint64 generation, Outcome outcome, const QString& text) {
    // Applied on the next turn, as a status observer's work is; by then the
    // address may have been replaced or stopped.
    QTimer::singleShot(0, this, [this, generation, outcome, text] {
        if (generation != m_generation || m_source.isEmpty()) return;
        switch (outcome) {
        case Outcome::ready:
            if (!m_loading) return; // BufferedMedia follows LoadedMedia
            setLoading(false);
            m_player->play();
            break;
        case Outcome::failed:
            setLoading(false);
            setError(text.isEmpty() ? QStringLiteral("视频加载失败") : text);
            logLine(QStringLiteral("[channels] item failed ") + m_error);
            break;
        case Outcome::ended:
            // Back to the first frame, paused: playing again is the user's.
            m_player->setPosition(0);
            m_player->pause();
            break;
        }
    });
}

void ChannelPlayerModel::setLoading(bool on) {
    if (m_loading == on) return;
    m_loading = on;
    Q_EMIT isLoadingChanged();
}

void ChannelPlayerModel::setError(const QString& text) {
    if (m_error == text) return;
    m_error = text;
    Q_EMIT errorMessageChanged();
}

} // namespace kivo
