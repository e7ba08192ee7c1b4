#pragma once

#include "platform/audio_clip_player.h"

#include <QBuffer>

class QAudioOutput;
class QMediaPlayer;

namespace kivo {

// Plays a clip from memory through Qt Multimedia on the default output.
class QtAudioClipPlayer : public AudioClipPlayer {
    Q_OBJECT
public:
    explicit QtAudioClipPlayer(QObject* parent = nullptr);
    ~QtAudioClipPlayer() override;

    void play(const QByteArray& data) override;
    void stop() override;

private:
    void onStatus(int status);
    void onError(const QString& text);

    QMediaPlayer* m_player;
    QAudioOutput* m_output;
    QBuffer m_buffer;
    bool m_started = false;
    bool m_done = false;
};

} // namespace kivo
