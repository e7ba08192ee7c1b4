// The plain rules of the bridge's network calls: addresses, bodies, answers
// and where downloads live.

#include "services/mini_programs/mini_bridge_network.h"

#include "config/app_config.h"
#include "services/mini_programs/mini_package_manager.h"
#include "settings/user_defaults.h"
#include "storage/app_cache.h"
#include "json/json_readers.h"
#include "json/json_text.h"

#include <QDir>
#include <QLocale>

#include <cmath>

namespace kivo {

namespace {

// A whole finite number below 9e15 in size is printed as integer digits; for example, 1e15 gives
// "1000000000000000". Any other value uses the shortest text that reads back to the same double.
// The bound keeps the value inside qint64.
QString numberText(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 9.0e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A quote, CR or LF would end the quoted name or the header line of the part, so each is
// percent-encoded; for example, a"b becomes a%22b.
QByteArray escapedName(const QString& name) {
    QByteArray bytes = name.toUtf8();
    bytes.replace('"', "%22");
    bytes.replace('\r', "%0D");
    bytes.replace('\n', "%0A");
    return bytes;
}

// Any scheme other than http or https gets -1, so a port on each side falls back to its explicit
// value or to -1.
int defaultPort(const QString& scheme) {
    return scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1;
}

} // namespace

QString MiniBridgeNetwork::resolveRequestURL(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return trimmed;
    if (trimmed.startsWith(QLatin1StringView("http://")) ||
        trimmed.startsWith(QLatin1StringView("https://")))
        return trimmed;
    QString base = UserDefaults::stringValue(QString::fromLatin1(AppConfig::kApiTargetKey),
                                             QString::fromLatin1(AppConfig::kDefaultServer));
    while (base.startsWith(u'/'))
        base.remove(0, 1);
    while (base.endsWith(u'/'))
        base.chop(1);
    if (trimmed.startsWith(u'/')) return base + trimmed;
    return base + QLatin1StringView(AppConfig::kApiPrefix) + u'/' + trimmed;
}

// Strings are sent as raw UTF-8 without quotes, booleans as "1" or "0", and null as "null". Only
// undefined gives nothing, and request turns that into an empty body.
std::optional<QByteArray> MiniBridgeNetwork::requestBody(const QJsonValue& data) {
    switch (data.type()) {
    case QJsonValue::String:
        return data.toString().toUtf8();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return writeJson(data);
    case QJsonValue::Double:
        return numberText(data.toDouble()).toUtf8();
    case QJsonValue::Bool:
        return QByteArray(data.toBool() ? "1" : "0");
    case QJsonValue::Null:
        return QByteArray("null");
    case QJsonValue::Undefined:
        break;
    }
    return std::nullopt;
}

// Text that parses as JSON gives the parsed value. Blank or unparsable text comes back as the
// original, untrimmed string.
QJsonValue MiniBridgeNetwork::parseResponseJSON(const QString& text) {
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        if (auto parsed = parseJsonText(trimmed.toUtf8())) return *parsed;
    return text;
}

// Builds a single form-data part holding the whole file, followed by the closing boundary.
QByteArray MiniBridgeNetwork::multipartBody(const QByteArray& boundary, const QString& field,
                                            const QString& fileName, const QByteArray& bytes) {
    QByteArray body;
    body.reserve(bytes.size() + 256);
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + escapedName(field) + "\"; filename=\"" +
            escapedName(fileName) + "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += bytes;
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

QString MiniBridgeNetwork::downloadRoot() {
    return AppCache::mediaDir() + QStringLiteral("/mini_download");
}

// Each program's downloads live in a folder of their own, named from the app id, under a shared
// root in the media cache.
QString MiniBridgeNetwork::downloadFolder(const QString& appId) {
    return downloadRoot() + u'/' + MiniPackageManager::folderName(appId);
}

bool MiniBridgeNetwork::isApiOrigin(const QUrl& url) {
    const QUrl api = AppConfig::apiBaseURL();
    const QString scheme = url.scheme().toLower();
    return scheme == api.scheme().toLower() && !url.host().isEmpty() &&
           url.host().compare(api.host(), Qt::CaseInsensitive) == 0 &&
           url.port(defaultPort(scheme)) == api.port(defaultPort(scheme));
}

} // namespace kivo
