#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// The record of a voice or video call.
struct MsgCallInfo {
    bool isVideo = false;
    // Milliseconds; 0 when not given or when the call was not connected.
    qint64 duration = 0;
    // The server's hang-up code, stored unchanged.
    std::optional<qint64> hangupType;

    // `videoKind` is true for a message of the video-call kind; the content
    // (empty when the message has none) may still mark a voice record as video.
    static std::optional<MsgCallInfo> from(const QJsonObject& content, bool videoKind);

    // The length as the call bubble shows it: "m:ss", or "未接通" for a call
    // that was not connected.
    QString durationText() const;

    bool operator==(const MsgCallInfo&) const = default;
};

size_t qHash(const MsgCallInfo& value, size_t seed = 0);

} // namespace kivo
