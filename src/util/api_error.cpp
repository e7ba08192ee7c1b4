/*
 * Builds the network layer's errors through one private constructor for every kind and turns each
 * into the text the user sees. errorText picks that text for whichever exception a caller caught.
 */
#include "util/api_error.h"

namespace kivo {

APIError::APIError(Kind kind, int status, const QString& message)
    : m_kind(kind)
    , m_status(status)
    , m_message(message) {
    // what() must return a pointer that outlives the call, so the UTF-8 text is built once here
    // and kept in m_what.
    m_what = text().toUtf8();
}

APIError APIError::httpStatus(int status) {
    // Only httpStatus carries a status; every other factory passes 0, which status() then reports.
    return APIError(Kind::httpStatus, status, {});
}
APIError APIError::server(const QString& message) {
    return APIError(Kind::server, 0, message);
}
APIError APIError::decode(const QString& underlying) {
    return APIError(Kind::decode, 0, underlying);
}
APIError APIError::network(const QString& underlying) {
    return APIError(Kind::network, 0, underlying);
}
APIError APIError::invalidURL() {
    return APIError(Kind::invalidURL, 0, {});
}
APIError APIError::notLoggedIn() {
    return APIError(Kind::notLoggedIn, 0, {});
}

QString APIError::text() const {
    switch (m_kind) {
    case Kind::httpStatus:
        return QStringLiteral("HTTP %1").arg(m_status);
    case Kind::server:
        return m_message;
    case Kind::decode:
        return QStringLiteral("数据解析失败: ") + m_message;
    case Kind::network:
        return m_message;
    case Kind::invalidURL:
        return QStringLiteral("无效地址");
    case Kind::notLoggedIn:
        return QStringLiteral("未登录或登录已过期");
    }
    // Reached only when m_kind holds a value outside the enumerators, because every case above
    // returns.
    return m_message;
}

JSONReadError::JSONReadError(const QString& text)
    : m_text(text)
    , m_what(text.toUtf8()) {
}

QString errorText(const std::exception& error) {
    // Each known type is tried first so its own text() is used; any other exception falls back to
    // what(), read as UTF-8.
    if (const auto* api = dynamic_cast<const APIError*>(&error)) return api->text();
    if (const auto* json = dynamic_cast<const JSONReadError*>(&error)) return json->text();
    return QString::fromUtf8(error.what());
}

} // namespace kivo
