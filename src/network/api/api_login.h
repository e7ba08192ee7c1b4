#pragma once

// Bootstrap configuration, password login, the current user, the IM server,
// logout and the app lock.

#include "models/contacts/user.h"
#include "models/login/im_server_info.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo::APIService {

// The server's base configuration. Only the cookie name and the resource
// server have effects, applied while it is fetched.
struct BaseConfig {
    std::optional<QString> session_cookie_name;
    std::optional<qint64> im_heartbeat_timeout;
    std::optional<QString> res_server;
    std::optional<QString> zorqim_title;

    // Strict: a present, non-null key of the wrong JSON type fails it.
    static std::optional<BaseConfig> decode(const QJsonValue& value);
    bool operator==(const BaseConfig&) const = default;
};

// The server-side lock of this client. A field counts as set when present
// and not 0.
struct AppLockStatus {
    std::optional<qint64> locked;
    std::optional<qint64> unlockRequested;

    // Strict: a present, non-null key that is not an integer fails it.
    static std::optional<AppLockStatus> decode(const QJsonValue& value);
    bool operator==(const AppLockStatus&) const = default;
};

// Reads "/config/base" and applies its session-cookie name and resource
// server.
QCoro::Task<BaseConfig> fetchBaseConfig();

// Signs in and returns the current user. The protected password form is
// tried first; a failure whose text speaks of wrong credentials is tried once
// more with the plain form.
QCoro::Task<User> login(QString loginname, QString password);

// The signed-in user, read with the session the cookie store holds.
QCoro::Task<User> currentUser();
// The current user's raw dictionary; "用户信息为空" when it is not an object.
QCoro::Task<QJsonObject> currentUserDict();

// Where the IM connection goes.
QCoro::Task<IMServerInfo> imServer();

// Ends the session on the server.
QCoro::Task<> logout();

QCoro::Task<AppLockStatus> appLockStatus();
QCoro::Task<> appLockReportLock();
QCoro::Task<> appLockRequestUnlock();

} // namespace kivo::APIService

namespace kivo::api {

// MD5 of the configured salt followed by the password: 32 lower-case hex
// digits.
QString plainPasswordForm(const QString& password);
// The plain form encrypted under the configured key, in Base64.
QString protectedPasswordForm(const QString& password);

} // namespace kivo::api
