#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QString>
#include <QUrl>

#include <optional>

namespace kivo {

// The process's cookie storage: the jar that every network manager of the
// client shares, so that answers' cookies land in one place.
class SharedCookieJar : public QNetworkCookieJar {
    Q_OBJECT
public:
    using QNetworkCookieJar::allCookies;
    using QNetworkCookieJar::QNetworkCookieJar;
    using QNetworkCookieJar::setAllCookies;
};

// The session cookie's token and name, and a copy of the server's cookies,
// kept across runs. The token, the login token and the cookie list are
// secrets (keyring, else a private file); the two name keys are plain user
// defaults. Reading the header, the name or the token is safe from any
// thread; the operations that touch the cookie storage belong to the main
// thread.
class CookieStore {
public:
    static constexpr const char* tokenKey = "zorq_cookie";
    static constexpr const char* loginTokenKey = "zorq_login_cookie";
    static constexpr const char* nameKey = "zorq_cookiename";
    static constexpr const char* sharedNameKey = "kivo.cookieName";
    static constexpr const char* jarKey = "kivo.im.cookies";
    static constexpr const char* defaultCookieName = "zorq_session";

    static CookieStore& shared();

    // "name=token" for a "Cookie" header; nothing without a non-empty token.
    std::optional<QString> cookieHeader() const;
    // The stored session token, of any length (empty included).
    std::optional<QString> token() const;

    // The session cookie's name: "zorq_cookiename", else "kivo.cookieName",
    // else "zorq_session". A stored empty name counts and is used.
    QString cookieName() const;
    // Renames the session cookie. A name that is not a valid HTTP token is
    // refused (logged and ignored): it would break the Cookie header.
    void setCookieName(const QString& name);

    // Takes the session token and the whole cookie list of the URL from the
    // cookie storage. Callers pass the API base URL.
    void saveFromHTTPCookieStorage(const QUrl& url);
    // Puts the remembered cookies back into the cookie storage (once, at
    // start-up, before the first request).
    void restoreToHTTPCookieStorage();
    // Forgets the token and the cookie list and empties the cookie storage;
    // the name keys stay.
    void clear();

    // The shared cookie storage (lives on the main thread).
    SharedCookieJar* cookieStorage() const { return m_jar; }

    static bool isValidCookieName(const QString& name);

private:
    CookieStore();
    SharedCookieJar* m_jar;
};

} // namespace kivo
