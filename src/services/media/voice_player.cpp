/*
 * Downloads a voice clip over HTTP(S) with a size cap and a timeout, then hands the bytes to a
 * player made by the factory. A new player sits in m_loading until it reports started; only then
 * does it become m_player, replacing the clip that played before, and playingURL changes. Failure
 * or the end of a clip drops the player. The download coroutine holds the helper only through a
 * QPointer, so it may outlive it.
 */
#include "services/media/voice_player.h"

#include "services/http/reply_size_limit.h"
#include "storage/app_cache.h"
#include "util/log.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace kivo {

namespace {

void logFailure(const QString& error) {
    logLine(QStringLiteral("[voice] download/play failed ") + error);
}

} // namespace

// Disconnecting first keeps a player being removed from calling back into this object before its
// queued deletion.
void VoicePlayer::Deleter::operator()(AudioClipPlayer* player) const {
    // It may be inside one of its own signals.
    player->disconnect();
    player->deleteLater();
}

VoicePlayer::VoicePlayer(AudioClipPlayerFactory factory, QObject* parent)
    : QObject(parent)
    , m_factory(std::move(factory)) {
}

VoicePlayer::~VoicePlayer() {
    // Players still loading are destroyed with m_loading through the same deleter.
    if (m_player) m_player->stop();
}

// Created lazily on first download and owned by this object as its Qt child.
QNetworkAccessManager* VoicePlayer::network() {
    if (!m_network) {
        // The shared response cache, but none of the server's headers or
        // cookies: a clip URL may point anywhere.
        m_network = new QNetworkAccessManager(this);
        m_network->setCache(AppCache::makeURLCache());
    }
    return m_network;
}

void VoicePlayer::playRemote(const QUrl& url) {
    // A tap on the playing clip toggles it off. Clips still loading are left alone, so a player
    // already handed its bytes may still start later.
    if (m_playingURL && *m_playingURL == url) {
        stop();
        return;
    }
    stop();
    downloadAndPlay(QPointer<VoicePlayer>(this), url);
}

void VoicePlayer::stop() {
    if (m_player) {
        m_player->stop();
        m_player.reset();
    }
    setPlayingURL(std::nullopt);
}

// Static, holding the helper only through a QPointer, because the helper may be destroyed while
// the download is awaited.
QCoro::Task<> VoicePlayer::downloadAndPlay(QPointer<VoicePlayer> self, QUrl url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https")) {
        logFailure(QStringLiteral("unsupported URL"));
        co_return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(kDownloadTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::PreferNetwork);
    QNetworkReply* reply = self->network()->get(request);
    const auto clip = limitReplySize(reply, kMaxClipBytes);
    // The reply belongs to this player's network manager and goes with it.
    const QPointer<QNetworkReply> guard(reply);
    co_await qCoro(reply).waitForFinished();
    // Either the helper or the reply, which dies with the helper's network manager, may be gone
    // after the wait.
    if (!self || !guard) co_return;
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    QString failure;
    if (clip->exceeded)
        failure = QStringLiteral("clip too large");
    else if (reply->error() != QNetworkReply::NoError)
        failure = reply->errorString();
    else if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        failure = QStringLiteral("HTTP %1").arg(status.toInt());
    if (!failure.isEmpty()) {
        logFailure(failure);
        co_return;
    }
    self->startPlayer(url, clip->bytes);
}

void VoicePlayer::startPlayer(const QUrl& url, const QByteArray& data) {
    // The factory's pointer is moved into PlayerPtr, so its removal always goes through the
    // deleter.
    PlayerPtr player(m_factory().release());
    AudioClipPlayer* raw = player.get();
    connect(raw, &AudioClipPlayer::started, this, [this, raw, url] { onStarted(raw, url); });
    connect(raw, &AudioClipPlayer::failed, this, [this, raw](const QString& error) {
        logFailure(error);
        takeLoading(raw);
    });
    // The end of a clip is taken up in a later turn of the event loop.
    connect(
        raw, &AudioClipPlayer::finished, this, [this, raw] { onFinished(raw); },
        Qt::QueuedConnection);
    // The player is stored before play(), so its started or failed signal can find it in
    // m_loading.
    m_loading.push_back(std::move(player));
    raw->play(data);
}

VoicePlayer::PlayerPtr VoicePlayer::takeLoading(AudioClipPlayer* player) {
    for (auto it = m_loading.begin(); it != m_loading.end(); ++it) {
        if (it->get() != player) continue;
        PlayerPtr taken = std::move(*it);
        m_loading.erase(it);
        return taken;
    }
    return {};
}

void VoicePlayer::onStarted(AudioClipPlayer* player, const QUrl& url) {
    PlayerPtr started = takeLoading(player);
    // A player that is no longer loading, for example one that already failed, is ignored.
    if (!started) return;
    // The previous clip is stopped before the reset below schedules its deletion; the newest
    // started clip wins.
    if (m_player) m_player->stop();
    m_player = std::move(started);
    setPlayingURL(url);
}

void VoicePlayer::onFinished(AudioClipPlayer* player) {
    // Only the current player's end clears the state; a replaced or unknown player does nothing.
    if (!m_player || m_player.get() != player) return;
    m_player.reset();
    setPlayingURL(std::nullopt);
}

void VoicePlayer::setPlayingURL(std::optional<QUrl> url) {
    if (m_playingURL == url) return;
    m_playingURL = std::move(url);
    Q_EMIT playingURLChanged();
}

} // namespace kivo
