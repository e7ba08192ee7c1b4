#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace kivo {

// A shared location.
struct MsgLocationInfo {
    std::optional<QString> title;
    std::optional<QString> address;
    std::optional<double> lat;
    std::optional<double> lng;
    // The cover picture, resolved against the resource server.
    std::optional<QUrl> coverURL;

    static std::optional<MsgLocationInfo> from(const QJsonObject& content);

    bool operator==(const MsgLocationInfo&) const = default;
};

size_t qHash(const MsgLocationInfo& value, size_t seed = 0);

} // namespace kivo
