#include "network/server_headers.h"

#include "config/app_config.h"
#include "network/api_client.h"
#include "network/cookie_store.h"

#include <QSysInfo>

namespace kivo::ServerHeaders {

namespace {

int effectivePort(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // A URL with an unknown scheme and no explicit port gets -1, which matches only another such
    // URL.
    return url.port(scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1);
}

void setManualCookies(QNetworkRequest& request) {
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
}

} // namespace

bool sameOrigin(const QUrl& a, const QUrl& b) {
    // An empty host never matches, not even another empty host.
    return !a.host().isEmpty() && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           effectivePort(a) == effectivePort(b);
}

bool isServerOrigin(const QUrl& url) {
    return sameOrigin(url, AppConfig::apiBaseURL()) ||
           sameOrigin(url, QUrl(AppConfig::resourceBase()));
}

bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QByteArray userAgent() {
    // The platform part of the User-Agent is fixed text, not read from the system.
    return QByteArrayLiteral("KivoIM-macOS/") + AppConfig::appVersion().toUtf8() +
           QByteArrayLiteral(" (Macintosh; Darwin)");
}

void apply(QNetworkRequest& request, CookieScope scope) {
    const QUrl url = request.url();
    request.setRawHeader("User-Agent", userAgent());
    if (!isServerOrigin(url)) {
        // Cookies are per host, not per port: another origin gets none of
        // the jar's and leaves nothing in it.
        setManualCookies(request);
        return;
    }
    const QByteArray device = APIClient::deviceId().toUtf8();
    request.setRawHeader("zorq-deviceinfo", QSysInfo::prettyProductName().toUtf8());
    request.setRawHeader("zorq-imei", device);
    request.setRawHeader("zorq-appversion", AppConfig::appVersion().toUtf8());
    request.setRawHeader("zorq-cid", "60");
    request.setRawHeader("zorq-clientid", device);
    // With apiOnly, the jar is kept out of both directions; the resource origin stops here with
    // device headers but no cookie, and the API origin goes on to the manual header.
    if (scope == CookieScope::apiOnly) {
        setManualCookies(request);
        if (!sameOrigin(url, AppConfig::apiBaseURL())) return;
    }
    // Without a stored header, the jar's automatic handling stays in place for server origins in
    // the other scope.
    if (const auto cookie = CookieStore::shared().cookieHeader()) {
        request.setRawHeader("Cookie", cookie->toUtf8());
        // Only the session cookie goes into this header.
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    }
}

} // namespace kivo::ServerHeaders
