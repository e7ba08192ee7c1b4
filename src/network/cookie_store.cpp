/*
 * Keeps the login session across runs by moving cookies between the shared jar and the secret
 * store. Saving copies every cookie for a URL into a stored JSON list and keeps the session
 * cookie's value as the token; restoring puts that list back into the jar. The session cookie's
 * name lives in user defaults under two keys, read in order before a built-in default. Clear
 * removes the three stored secrets and empties the jar.
 */
#include "network/cookie_store.h"

#include "config/app_config.h"
#include "json/json_text.h"
#include "util/log.h"
#include "storage/secret_store.h"
#include "settings/user_defaults.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace kivo {

namespace {

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// A stored name is used when it is empty (as stored) or a valid token.
std::optional<QString> storedName(const char* k) {
    const QString name = key(k);
    // A missing key or an invalid non-empty value lets cookieName fall through to the next source.
    if (!UserDefaults::contains(name)) return {};
    const QString value = UserDefaults::stringValue(name);
    if (!value.isEmpty() && !CookieStore::isValidCookieName(value)) return {};
    return value;
}

QJsonObject jarEntry(const QNetworkCookie& cookie) {
    QJsonObject entry;
    entry.insert(QStringLiteral("name"), QString::fromUtf8(cookie.name()));
    entry.insert(QStringLiteral("value"), QString::fromUtf8(cookie.value()));
    entry.insert(QStringLiteral("domain"), cookie.domain());
    entry.insert(QStringLiteral("path"), cookie.path());
    // Expiry is stored in seconds, possibly fractional: 1500 ms past the epoch becomes 1.5.
    if (!cookie.isSessionCookie())
        entry.insert(QStringLiteral("expires"),
                     static_cast<double>(cookie.expirationDate().toMSecsSinceEpoch()) / 1000.0);
    return entry;
}

// The stored list, when it is a list of objects only.
std::optional<QJsonArray> storedJar() {
    const auto text = SecretStore::value(key(CookieStore::jarKey));
    if (!text) return {};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isArray()) return {};
    const QJsonArray list = document.array();
    // One non-object entry rejects the whole list, so restoring falls back to the single token
    // cookie.
    for (const QJsonValue& entry : list)
        if (!entry.isObject()) return {};
    return list;
}

std::optional<QNetworkCookie> cookieFrom(const QJsonObject& entry) {
    const QJsonValue name = entry.value(QStringLiteral("name"));
    const QJsonValue value = entry.value(QStringLiteral("value"));
    const QJsonValue domain = entry.value(QStringLiteral("domain"));
    const QJsonValue path = entry.value(QStringLiteral("path"));
    if (!name.isString() || !value.isString() || !domain.isString() || !path.isString()) return {};
    // Unlike the list check, a malformed entry here drops only that cookie.
    if (name.toString().isEmpty() || domain.toString().isEmpty()) return {};
    QNetworkCookie cookie(name.toString().toUtf8(), value.toString().toUtf8());
    cookie.setDomain(domain.toString());
    cookie.setPath(path.toString());
    const QJsonValue expires = entry.value(QStringLiteral("expires"));
    if (expires.isDouble()) {
        // Clamped before the conversion: a stored number beyond the 64-bit
        // millisecond range still means "long past" or "far future".
        constexpr double kLimitMs = 8.64e15; // the largest ECMAScript date
        // A stored 1.7e9 seconds becomes 1.7e12 ms and passes unchanged; 1e20 is clamped to
        // 8.64e15.
        const double ms = std::clamp(expires.toDouble() * 1000.0, -kLimitMs, kLimitMs);
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), Qt::UTC);
        // Cookies already expired are not restored.
        if (when <= QDateTime::currentDateTimeUtc()) return {};
        cookie.setExpirationDate(when);
    }
    return cookie;
}

} // namespace

CookieStore& CookieStore::shared() {
    // Never destroyed: requests may still save cookies while the process ends.
    static CookieStore* instance = new CookieStore;
    return *instance;
}

CookieStore::CookieStore()
    : m_jar(new SharedCookieJar) {
}

bool CookieStore::isValidCookieName(const QString& name) {
    if (name.isEmpty()) return false;
    static const QByteArray separators = "()<>@,;:\\\"/[]?={} \t";
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // Rejects control characters, space, anything outside ASCII and the HTTP separators: "sid"
        // passes, "a b" and "a=b" fail.
        if (u <= 0x20 || u >= 0x7f || separators.contains(static_cast<char>(u))) return false;
    }
    return true;
}

QString CookieStore::cookieName() const {
    if (auto name = storedName(nameKey)) return *name;
    if (auto name = storedName(sharedNameKey)) return *name;
    return key(defaultCookieName);
}

void CookieStore::setCookieName(const QString& name) {
    if (!isValidCookieName(name)) {
        logLine(
            QStringLiteral("[cookie] ignoring a session cookie name that is not a valid token"));
        return;
    }
    // Both keys are written so either lookup in cookieName finds the new name.
    UserDefaults::setValue(key(nameKey), name);
    UserDefaults::setValue(key(sharedNameKey), name);
}

std::optional<QString> CookieStore::token() const {
    return SecretStore::value(key(tokenKey));
}

std::optional<QString> CookieStore::cookieHeader() const {
    const auto stored = token();
    // An empty stored token gives no header, the same as none stored.
    if (!stored || stored->isEmpty()) return {};
    return cookieName() + u'=' + *stored;
}

void CookieStore::saveFromHTTPCookieStorage(const QUrl& url) {
    const QList<QNetworkCookie> cookies = m_jar->cookiesForUrl(url);
    const QString name = cookieName();
    for (const QNetworkCookie& cookie : cookies) {
        const QString cookieName = QString::fromUtf8(cookie.name());
        // The first cookie whose name equals the current name or contains "zorq" wins; with an
        // empty current name every cookie matches, so the first one is taken.
        if (!name.isEmpty() && cookieName != name && !cookieName.contains(u"zorq")) continue;
        const QString value = QString::fromUtf8(cookie.value());
        SecretStore::setValue(key(tokenKey), value);
        // setCookieName logs and ignores a name that is not a valid token, so the old name stays
        // while the value is still stored under tokenKey.
        if (cookieName != name) setCookieName(cookieName);
        SecretStore::setValue(key(loginTokenKey), value);
        break;
    }
    // The whole list for the URL replaces the stored jar even when no session cookie was found.
    QJsonArray list;
    for (const QNetworkCookie& cookie : cookies)
        list.append(jarEntry(cookie));
    SecretStore::setValue(key(jarKey), QString::fromUtf8(writeJson(list)));
}

void CookieStore::restoreToHTTPCookieStorage() {
    // Copies the first name key over the second before any lookup, so both agree.
    if (UserDefaults::contains(key(nameKey)))
        UserDefaults::setValue(key(sharedNameKey), UserDefaults::stringValue(key(nameKey)));
    if (const auto list = storedJar()) {
        for (const QJsonValue& entry : *list)
            if (auto cookie = cookieFrom(entry.toObject())) m_jar->insertCookie(*cookie);
        // Returns even when every entry was dropped; the token fallback runs only when no valid
        // list is stored.
        return;
    }
    const auto stored = token();
    if (!stored) return;
    const QString target = UserDefaults::contains(key(AppConfig::kApiTargetKey))
                               ? UserDefaults::stringValue(key(AppConfig::kApiTargetKey))
                               : key(AppConfig::kDefaultServer);
    const QUrl server(target);
    // A stored target without a host inserts nothing, leaving the jar without a session cookie.
    if (!server.isValid() || server.host().isEmpty()) return;
    QNetworkCookie cookie(cookieName().toUtf8(), stored->toUtf8());
    cookie.setDomain(server.host());
    cookie.setPath(QStringLiteral("/"));
    m_jar->insertCookie(cookie);
}

void CookieStore::clear() {
    SecretStore::remove(key(tokenKey));
    SecretStore::remove(key(loginTokenKey));
    SecretStore::remove(key(jarKey));
    m_jar->setAllCookies({});
}

} // namespace kivo
