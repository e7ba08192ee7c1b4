#pragma once

// The media player of the channel player sheet, with whether the current
// video is still loading and why it failed. It is told to play an address
// when the sheet's video comes on screen and to stop when it leaves. A
// finished video goes back to its first frame and rests there. Status
// events are applied on a later turn of the event loop, and only while the
// address they came from is still the one playing: an event of an address
// already replaced or stopped changes nothing.

#include <QMediaPlayer>
#include <QObject>
#include <QString>
#include <QUrl>

namespace kivo {

class ChannelPlayerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    // Where status events come from: the player, or (tests on machines that
    // cannot decode) whoever calls onMediaStatus and onMediaError.
    enum class Events { fromPlayer, fromCaller };

    explicit ChannelPlayerModel(QObject* parent = nullptr, Events events = Events::fromPlayer);

    // Created with the model and never replaced.
    QMediaPlayer* player() const { return m_player; }
    bool isLoading() const { return m_loading; }
    // Empty when none.
    QString errorMessage() const { return m_error; }
    // The address playing now; empty when idle.
    QUrl source() const { return m_source; }

    // Replaces whatever plays with `url` and starts it.
    void play(const QUrl& url);
    // Pauses and empties the player; the error stays until the next play.
    void stop();

    // A status or error of the address playing now, applied on a later turn.
    void onMediaStatus(QMediaPlayer::MediaStatus status);
    void onMediaError(QMediaPlayer::Error error, const QString& text);

Q_SIGNALS:
    void isLoadingChanged();
    void errorMessageChanged();

private:
    enum class Outcome { ready, failed, ended };
    void apply(quint64 generation, Outcome outcome, const QString& text);
    void setLoading(bool on);
    void setError(const QString& text);

    QMediaPlayer* m_player = nullptr;
    QUrl m_source;
    bool m_loading = false;
    QString m_error;
    // Moved on by every play and stop; an event carries the one it saw.
    quint64 m_generation = 0;
};

} // namespace kivo
