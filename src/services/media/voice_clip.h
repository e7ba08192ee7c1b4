#pragma once

#include <QByteArray>
#include <QString>

namespace kivo {

// A finished voice recording, held only in memory: its bytes (AAC in
// MPEG-4), its length in whole seconds and the name its file had.
struct VoiceClip {
    QByteArray data;
    int seconds = 0;
    QString fileName;

    friend bool operator==(const VoiceClip&, const VoiceClip&) = default;
};

} // namespace kivo
