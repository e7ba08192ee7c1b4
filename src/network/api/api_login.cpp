/*
 * Covers sign-in and the session around it. A password becomes a salted MD5 digest, optionally
 * encrypted; login posts that form, copies the answer's session cookie into the cookie store, then
 * reads the current user with it. fetchBaseConfig applies the cookie name and the resource server
 * as side effects before decoding the rest strictly. The other calls are single POSTs without a
 * suffix, except the app-lock ones, which go through the suffix fallback.
 */
#include "network/api/api_login.h"

#include "config/app_config.h"
#include "json/json_readers.h"
#include "network/api_client.h"
#include "network/api_request.h"
#include "network/cookie_store.h"
#include "network/password_hasher.h"
#include "settings/user_defaults.h"
#include "util/log.h"

namespace kivo::api {

QString plainPasswordForm(const QString& password) {
    // The salt goes before the password, and the joined text is hashed as UTF-8 bytes.
    return PasswordHasher::md5Hex((PasswordHasher::salt() + password).toUtf8());
}

QString protectedPasswordForm(const QString& password) {
    // Encrypts the digest from plainPasswordForm, not the password itself, so both forms come from
    // the same salted hash.
    return PasswordHasher::aesEncrypt(plainPasswordForm(password), PasswordHasher::aesKey());
}

} // namespace kivo::api

namespace kivo::APIService {

namespace {

constexpr const char* kBaseConfigPath = "/config/base";
constexpr const char* kLoginPath = "/login";
constexpr const char* kCurrentUserPath = "/user/curr";
constexpr const char* kIMServerPath = "/im/imserver";
constexpr const char* kLogoutPath = "/logout";
constexpr const char* kAppLockStatusPath = "/user/appLock/status";
constexpr const char* kAppLockReportPath = "/user/appLock/reportLock";
constexpr const char* kAppLockUnlockPath = "/user/appLock/requestUnlock";

// Words of a wrong-credentials refusal, after which the plain password form
// is tried.
constexpr const char* kCredentialWords[] = {"密码", "用户名", "错误", "不正确"};

QString path(const char* literal) {
    return QString::fromLatin1(literal);
}

bool absent(const QJsonValue& value) {
    return value.isUndefined() || value.isNull();
}

// Strict readers: false when the value is present with the wrong type.
bool readText(const QJsonObject& object, const char* key, std::optional<QString>& out) {
    const QJsonValue value = object.value(QLatin1StringView(key));
    // A missing or null key passes and leaves out untouched, so the field stays empty; only a
    // present value of another type fails.
    if (absent(value)) return true;
    if (!value.isString()) return false;
    out = value.toString();
    return true;
}

bool readInteger(const QJsonObject& object, const char* key, std::optional<qint64>& out) {
    const QJsonValue value = object.value(QLatin1StringView(key));
    if (absent(value)) return true;
    if (!isIntegral(value)) return false;
    out = value.toInteger();
    return true;
}

bool isCredentialFailure(const QString& text) {
    // A plain substring match on any one word, so any refusal that merely contains one of them
    // also leads to the second attempt.
    for (const char* word : kCredentialWords)
        if (text.contains(QString::fromUtf8(word))) return true;
    return false;
}

QCoro::Task<User> loginAttempt(const QString& loginname, const QString& pd5) {
    APIClient& client = APIClient::shared();
    const APIParams form{{QStringLiteral("loginname"), loginname}, {QStringLiteral("pd5"), pd5}};
    // An error thrown by this POST leaves before the cookie is copied and reaches login's handler.
    co_await client.postJSON<EmptyData>(path(kLoginPath), form, PathSuffix::none);
    // The answer's session cookie must be the stored token before the
    // current-user request builds its Cookie header.
    CookieStore::shared().saveFromHTTPCookieStorage(AppConfig::apiBaseURL());
    co_return co_await currentUser();
}

} // namespace

std::optional<BaseConfig> BaseConfig::decode(const QJsonValue& value) {
    if (!value.isObject()) return {};
    const QJsonObject object = value.toObject();
    BaseConfig config;
    // The readers run in this order and stop at the first key of a wrong type; one bad key
    // discards the whole config, including keys already read.
    if (!readText(object, "session_cookie_name", config.session_cookie_name) ||
        !readInteger(object, "im_heartbeat_timeout", config.im_heartbeat_timeout) ||
        !readText(object, "res_server", config.res_server) ||
        !readText(object, "zorqim_title", config.zorqim_title))
        return {};
    return config;
}

std::optional<AppLockStatus> AppLockStatus::decode(const QJsonValue& value) {
    if (!value.isObject()) return {};
    const QJsonObject object = value.toObject();
    AppLockStatus status;
    if (!readInteger(object, "locked", status.locked) ||
        !readInteger(object, "unlockRequested", status.unlockRequested))
        return {};
    return status;
}

QCoro::Task<BaseConfig> fetchBaseConfig() {
    const AnyJSON data =
        co_await APIClient::shared().postJSON<AnyJSON>(path(kBaseConfigPath), {}, PathSuffix::none);
    // A non-object answer is treated as an empty object, so nothing is applied and decode still
    // yields a config.
    const QJsonObject config = data.isObject() ? data.toObject() : QJsonObject();
    const QJsonValue cookieName = config.value(QLatin1StringView("session_cookie_name"));
    // An empty name is ignored, so the cookie store keeps the name it already has.
    if (cookieName.isString() && !cookieName.toString().isEmpty())
        CookieStore::shared().setCookieName(cookieName.toString());
    const QJsonValue resServer = config.value(QLatin1StringView("res_server"));
    if (resServer.isString() && !resServer.toString().isEmpty()) {
        QString target = resServer.toString();
        if (!target.startsWith(QLatin1StringView("http")))
            target.prepend(QLatin1StringView("https://"));
        // Pictures and files are fetched from this base: only a web address
        // is taken ("httpx://…" begins with "http" too).
        const QUrl base(target);
        const QString scheme = base.scheme().toLower();
        if (base.isValid() && (scheme == u"http" || scheme == u"https") && !base.host().isEmpty())
            UserDefaults::setValue(QString::fromLatin1(AppConfig::kResTargetKey), target);
        else
            logLine(QStringLiteral("[config] resource server ignored: not an http(s) address"));
    }
    // The cookie name and the resource server were applied above even when decode fails on another
    // key; a failed decode returns an all-empty BaseConfig.
    co_return BaseConfig::decode(config).value_or(BaseConfig{});
}

QCoro::Task<User> login(QString loginname, QString password) {
    try {
        // The protected form goes first; when that attempt succeeds, the co_return inside the try
        // hands back its user.
        co_return co_await loginAttempt(loginname, api::protectedPasswordForm(password));
    } catch (const std::exception& error) {
        // Errors whose text contains none of the credential words are rethrown unchanged; only
        // those that do fall through to the retry.
        if (!isCredentialFailure(errorText(error))) throw;
    }
    // The plain-form attempt is made at most once, and any error it throws reaches the caller.
    co_return co_await loginAttempt(loginname, api::plainPasswordForm(password));
}

QCoro::Task<User> currentUser() {
    co_return co_await APIClient::shared().postJSON<User>(path(kCurrentUserPath), {},
                                                          PathSuffix::none);
}

QCoro::Task<IMServerInfo> imServer() {
    co_return co_await APIClient::shared().postJSON<IMServerInfo>(path(kIMServerPath), {},
                                                                  PathSuffix::none);
}

QCoro::Task<> logout() {
    co_await APIClient::shared().postJSON<EmptyData>(path(kLogoutPath), {}, PathSuffix::none);
}

QCoro::Task<QJsonObject> currentUserDict() {
    const AnyJSON data = co_await APIClient::shared().postJSON<AnyJSON>(path(kCurrentUserPath), {},
                                                                        PathSuffix::none);
    // Unlike currentUser, which decodes into User, this keeps the raw object and fails with a
    // server error when the answer is anything else.
    if (!data.isObject()) throw APIError::server(QStringLiteral("用户信息为空"));
    co_return data.toObject();
}

// Each of the three app-lock calls posts an empty form through the suffix fallback, with a fresh
// request for each suffix it tries.
QCoro::Task<AppLockStatus> appLockStatus() {
    co_return co_await api::suffixFallback([](PathSuffix suffix) {
        return APIClient::shared().postJSON<AppLockStatus>(path(kAppLockStatusPath), {}, suffix);
    });
}

QCoro::Task<> appLockReportLock() {
    co_await api::suffixFallback([](PathSuffix suffix) {
        return APIClient::shared().postJSON<EmptyData>(path(kAppLockReportPath), {}, suffix);
    });
}

QCoro::Task<> appLockRequestUnlock() {
    co_await api::suffixFallback([](PathSuffix suffix) {
        return APIClient::shared().postJSON<EmptyData>(path(kAppLockUnlockPath), {}, suffix);
    });
}

} // namespace kivo::APIService
