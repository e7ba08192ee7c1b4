#pragma once

#include <QObject>

#include <functional>

class QSoundEffect;

namespace kivo {

// The short alert of a new message: a soft chime of our own, made once into
// the private temporary folder and played through the sound system. When it
// cannot be played, the beep function runs instead (the shell sets the
// desktop's beep).
class MessageSound : public QObject {
    Q_OBJECT
public:
    explicit MessageSound(QObject* parent = nullptr);

    void play();
    void setBeep(std::function<void()> beep) { m_beep = std::move(beep); }

    // The chime as a 16-bit mono PCM WAV file.
    static QByteArray chimeWav();

private:
    QSoundEffect* effect();

    QSoundEffect* m_effect = nullptr;
    bool m_unavailable = false;
    std::function<void()> m_beep;
};

} // namespace kivo
