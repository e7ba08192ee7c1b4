/*
 * Decodes the login QR object strictly into four optional texts, and picks the text the QR image
 * shows by falling back from the explicit fields to a payload built from the uuid.
 */
#include "models/login/login_qr_code.h"

#include <QJsonObject>

namespace kivo {

namespace {

constexpr const char* kWebLoginPrefix = "zorqim://weblogin/";

} // namespace

QString LoginQRCode::displayPayload() const {
    // The order sets the priority: if qrcode is empty and content is "abc", content wins. An empty
    // text is skipped just like a missing one.
    for (const auto* field : {&qrcode, &content, &url})
        if (*field && !(*field)->isEmpty()) return **field;
    if (uuid) return QString::fromLatin1(kWebLoginPrefix) + *uuid;
    return {};
}

std::optional<LoginQRCode> LoginQRCode::decode(const QJsonValue& value) {
    if (!value.isObject()) return {};
    const QJsonObject object = value.toObject();
    LoginQRCode code;
    const std::pair<const char*, std::optional<QString>*> fields[] = {{"uuid", &code.uuid},
                                                                      {"qrcode", &code.qrcode},
                                                                      {"content", &code.content},
                                                                      {"url", &code.url}};
    for (const auto& [key, field] : fields) {
        const QJsonValue item = object.value(QLatin1StringView(key));
        // Missing and null keys leave the field unset. Any other non-text value, such as a number,
        // fails the whole decode.
        if (item.isUndefined() || item.isNull()) continue;
        if (!item.isString()) return {};
        *field = item.toString();
    }
    return code;
}

} // namespace kivo
