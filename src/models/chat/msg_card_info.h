#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// A business card: a person, group, channel, official account, article or
// mini program.
struct MsgCardInfo {
    std::optional<QString> bizid;
    std::optional<QString> bizname;
    std::optional<QString> bizavatar;
    // 2 group, 3 channel, 4 official account, 5 article, 8 mini program,
    // anything else a person.
    qint64 cardtype = 1;

    static std::optional<MsgCardInfo> from(const QJsonObject& content);

    // `bizid` trimmed and read as a whole signed decimal integer.
    std::optional<qint64> bizIdValue() const;

    bool operator==(const MsgCardInfo&) const = default;
};

size_t qHash(const MsgCardInfo& value, size_t seed = 0);

} // namespace kivo
