#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QUrl>

// Which headers a request to the server, or to anyone else, carries. Every
// HTTP request of ours goes through these rules, so the device headers and
// the session cookie never leave the server's own origins.
namespace kivo::ServerHeaders {

// Same scheme, host and port (the scheme's default when none is given).
bool sameOrigin(const QUrl& a, const QUrl& b);
// The API's or the resource server's origin.
bool isServerOrigin(const QUrl& url);
bool isRedirectStatus(int status);
QByteArray userAgent();

enum class CookieScope {
    serverOrigins, // the session cookie to the API and the resource server
    apiOnly,       // the session cookie to the API alone; no cookie jar at all
};

// The User-Agent always; the device headers to the server's origins; the
// session cookie as the scope says. Other origins get nothing of the jar
// and leave nothing in it.
void apply(QNetworkRequest& request, CookieScope scope);

} // namespace kivo::ServerHeaders
