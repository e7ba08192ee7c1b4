#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// The payload of a merged record of forwarded messages.
struct MsgForwardInfo {
    QString title = QStringLiteral("聊天记录");
    qint64 count = 0;
    QString summary;

    // Every key may be missing: the count and summary then come from "list".
    static std::optional<MsgForwardInfo> from(const QJsonObject& object);

    bool operator==(const MsgForwardInfo&) const = default;
};

size_t qHash(const MsgForwardInfo& value, size_t seed = 0);

} // namespace kivo
