/*
 * Checks a link's scheme before handing it to the desktop. openExternalUrl admits only valid http
 * or https URLs with a host, and openMailLink admits only mailto URLs; each logs and answers false
 * when it refuses or when handOverToDesktop does not take the URL.
 */
#include "platform/url_opener.h"

#include "platform/desktop_url_handler.h"
#include "util/log.h"

namespace kivo {

namespace {

// Only the scheme goes into the log: the rest of a link may carry tokens.
void logRefused(const QUrl& url, const char* why) {
    logLine(QStringLiteral("[url] refused to open a %1 link: %2")
                .arg(url.scheme().isEmpty() ? QStringLiteral("scheme-less") : url.scheme(),
                     QLatin1String(why)));
}

} // namespace

bool isOpenableExternalUrl(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    return !url.host().isEmpty();
}

bool openExternalUrl(const QUrl& url) {
    if (!isOpenableExternalUrl(url)) {
        logRefused(url, "only http and https links are opened");
        return false;
    }
    if (handOverToDesktop(url)) return true;
    logLine(QStringLiteral("[url] the desktop did not open a %1 link").arg(url.scheme()));
    return false;
}

// Unlike a web link, a mail link needs no host: "mailto:someone" is valid as it stands.
bool openMailLink(const QUrl& url) {
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("mailto")) {
        logRefused(url, "not a mail link");
        return false;
    }
    if (handOverToDesktop(url)) return true;
    logLine(QStringLiteral("[url] no mail client took the link"));
    return false;
}

} // namespace kivo
