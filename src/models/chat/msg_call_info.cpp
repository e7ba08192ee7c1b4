/*
 * Reads a call record from a message's content and formats its length for the call bubble.
 */
#include "models/chat/msg_call_info.h"

#include "json/json_readers.h"
#include "json/record_hash.h"

namespace kivo {

std::optional<MsgCallInfo> MsgCallInfo::from(const QJsonObject& content, bool videoKind) {
    MsgCallInfo info;
    // Video when the message is of the video-call kind, when calltype is 10 or when type is 2.
    info.isVideo = videoKind || int64(content.value(QLatin1StringView("calltype"))) == 10 ||
                   int64(content.value(QLatin1StringView("type"))) == 2;
    const QJsonValue duration = content.value(QLatin1StringView("duration"));
    // A string duration that does not read as an integer becomes 0; any other value that is not
    // integral leaves duration at 0.
    if (duration.isString())
        info.duration = int64(duration).value_or(0);
    else if (isIntegral(duration))
        info.duration = duration.toInteger();
    info.hangupType = int64(content.value(QLatin1StringView("hanguptype")));
    return info;
}

QString MsgCallInfo::durationText() const {
    if (duration < 1) return QStringLiteral("未接通");
    // 64-bit all the way: a server value far beyond any real call must not
    // overflow a narrower integer.
    const qint64 minutes = duration / 60000;
    // E.g. 125500 ms gives 2 minutes and 5 seconds, shown as "2:05"; minutes are not capped, so
    // 3600000 gives "60:00".
    const qint64 seconds = (duration / 1000) % 60;
    return QString::number(minutes) + u':' + QStringLiteral("%1").arg(seconds, 2, 10, QChar(u'0'));
}

size_t qHash(const MsgCallInfo& value, size_t seed) {
    return recordhash::fields(seed, value.isVideo, value.duration, value.hangupType);
}

} // namespace kivo
