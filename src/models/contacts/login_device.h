#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// One device on which the account is signed in.
struct LoginDevice {
    QString sessionId;
    std::optional<qint64> deviceType;
    std::optional<QString> deviceInfo;
    std::optional<QString> displayLabel;
    std::optional<QString> ip;
    std::optional<QString> time;
    bool isCurrent = false;

    const QString& id() const { return sessionId; }

    // Nothing when the row carries no non-empty session id.
    static std::optional<LoginDevice> from(const QJsonObject& row);

    bool operator==(const LoginDevice&) const = default;
};

size_t qHash(const LoginDevice& value, size_t seed = 0);

} // namespace kivo
