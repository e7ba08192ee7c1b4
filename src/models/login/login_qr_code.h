#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace kivo {

// The login code that a signed-in phone scans to approve this client.
struct LoginQRCode {
    std::optional<QString> uuid;
    std::optional<QString> qrcode;
    std::optional<QString> content;
    std::optional<QString> url;

    // What the QR image encodes: the first non-empty of qrcode, content and
    // url; else "zorqim://weblogin/" + uuid when there is a uuid; else empty.
    QString displayPayload() const;

    // Strict: a present, non-null key holding anything but text fails the
    // decode.
    static std::optional<LoginQRCode> decode(const QJsonValue& value);

    bool operator==(const LoginQRCode&) const = default;
};

} // namespace kivo
