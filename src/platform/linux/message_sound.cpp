/*
 * Makes the new-message chime: chimeWav synthesises it in memory, and effect writes it once into
 * the cache's temp folder and wraps it in a QSoundEffect. play uses that effect, or the beep
 * function once playback is known to fail.
 */
#include "platform/linux/message_sound.h"

#include "storage/app_cache.h"

#include <QDataStream>
#include <QFile>
#include <QSoundEffect>
#include <QUrl>

#include <cmath>
#include <numbers>

namespace kivo {

namespace {

constexpr int kSampleRate = 44100;
constexpr double kSeconds = 0.35;
constexpr double kPitchHz = 1568.0; // G6, with a fifth above for a glassy ring

} // namespace

MessageSound::MessageSound(QObject* parent)
    : QObject(parent) {
}

QByteArray MessageSound::chimeWav() {
    // 0.35 s at 44100 Hz is about 15,400 samples. At two bytes each for 16-bit mono, the data
    // chunk is about 30.9 KB.
    const int samples = static_cast<int>(kSampleRate * kSeconds);
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 dataBytes = static_cast<quint32>(samples) * 2;
    out.writeRawData("RIFF", 4);
    // The RIFF size counts everything after its own first 8 bytes: the remaining 36 header bytes
    // plus the data.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    // PCM format 1, one channel, 44100 samples/s, 88200 bytes/s, 2-byte blocks, 16 bits per
    // sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(kSampleRate)
        << quint32(kSampleRate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / kSampleRate;
        // The envelope rises linearly to full over the first 2.5 ms, since t·400 reaches 1 at t =
        // 1/400. It then decays as e^(-12t), to about 1.5% by 0.35 s.
        const double envelope = std::exp(-t * 12.0) * std::min(1.0, t * 400.0);
        const double wave = 0.7 * std::sin(2 * std::numbers::pi * kPitchHz * t) +
                            0.3 * std::sin(2 * std::numbers::pi * kPitchHz * 1.5 * t);
        // The two partials sum to at most 1, so samples stay within ±12000, well inside the 16-bit
        // range.
        out << qint16(std::lround(wave * envelope * 12000.0));
    }
    return wav;
}

QSoundEffect* MessageSound::effect() {
    if (m_effect || m_unavailable) return m_effect;
    const QString path = AppCache::tempDir() + QStringLiteral("/message-chime.wav");
    // An existing file is reused as it is. A failed write marks the sound unavailable for good, so
    // later plays go straight to the beep.
    if (!QFile::exists(path) && !AppCache::writeAtomically(path, chimeWav())) {
        m_unavailable = true;
        return nullptr;
    }
    m_effect = new QSoundEffect(this);
    m_effect->setSource(QUrl::fromLocalFile(path));
    connect(m_effect, &QSoundEffect::statusChanged, this, [this] {
        // Load errors arrive asynchronously, so a play made before the error is reported still
        // goes to the effect.
        if (m_effect->status() == QSoundEffect::Error) m_unavailable = true;
    });
    return m_effect;
}

void MessageSound::play() {
    QSoundEffect* sound = effect();
    // m_unavailable is checked again because the status handler can set it after the effect
    // exists. With no beep set, nothing plays.
    if (!sound || m_unavailable) {
        if (m_beep) m_beep();
        return;
    }
    sound->play();
}

} // namespace kivo
