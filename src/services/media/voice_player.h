#pragma once

#include "platform/audio_clip_player.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace kivo {

// Plays voice messages: downloads a clip, plays it, and publishes which one
// plays so that every voice bubble can show its state. One clip at a time;
// a tap on the playing clip stops it. Main thread only.
class VoicePlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUrl playingURL READ playingURLOrEmpty NOTIFY playingURLChanged)
public:
    static constexpr qint64 kMaxClipBytes = 16 * 1024 * 1024;
    static constexpr int kDownloadTimeoutMs = 60'000;

    // factory makes the desktop's player for each clip.
    explicit VoicePlayer(AudioClipPlayerFactory factory, QObject* parent = nullptr);
    ~VoicePlayer() override;

    // The remote URL of the clip that plays; none while nothing plays.
    std::optional<QUrl> playingURL() const { return m_playingURL; }
    QUrl playingURLOrEmpty() const { return m_playingURL.value_or(QUrl()); }

    // Plays the clip at url, or stops it when it is the one playing. A
    // download, once started, is never cancelled: whichever clip is ready
    // last plays.
    void playRemote(const QUrl& url);
    void stop();

Q_SIGNALS:
    void playingURLChanged();

private:
    struct Deleter {
        void operator()(AudioClipPlayer* player) const;
    };
    using PlayerPtr = std::unique_ptr<AudioClipPlayer, Deleter>;

    static QCoro::Task<> downloadAndPlay(QPointer<VoicePlayer> self, QUrl url);
    void startPlayer(const QUrl& url, const QByteArray& data);
    void onStarted(AudioClipPlayer* player, const QUrl& url);
    void onFinished(AudioClipPlayer* player);
    PlayerPtr takeLoading(AudioClipPlayer* player);
    void setPlayingURL(std::optional<QUrl> url);
    QNetworkAccessManager* network();

    AudioClipPlayerFactory m_factory;
    PlayerPtr m_player;
    std::vector<PlayerPtr> m_loading; // created, not yet started
    std::optional<QUrl> m_playingURL;
    QNetworkAccessManager* m_network = nullptr;
};

} // namespace kivo
