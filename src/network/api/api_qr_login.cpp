#include "network/api/api_qr_login.h"

#include "config/app_config.h"
#include "models/contacts/user.h"
#include "models/json/json_readers.h"
#include "network/api_client.h"
#include "network/api_request.h"

#include "network/cookie_store.h"
#include <utility>

#include <exception>

namespace kivo::APIService {

namespace {

constexpr const char* kQRCodePath = "/login/qrcode";
constexpr const char* kQRCheckPath = "/login/qrcode/check";
constexpr const char* kCurrentUserPath = "/user/curr";

QLatin1StringView key(const char* name) {
    return QLatin1StringView(name);
}

// The text table shared by texts and status keys; nothing when no row
// matches.
std::optional<QRCheckPhase> phaseOfText(const QString& lowered) {
    if (lowered == u"2" || lowered == u"confirmed" || lowered == u"success")
        return QRCheckPhase::success;
    if (lowered == u"3" || lowered == u"-1" || lowered == u"expired") return QRCheckPhase::expired;
    if (lowered == u"1" || lowered == u"scanned") return QRCheckPhase::scanned;
    return {};
}

bool containsSuccessWord(const QString& text) {
    return text.contains(QStringLiteral("成功"));
}

bool sessionStored() {
    return CookieStore::shared().token().has_value();
}

QCoro::Task<bool> currentUserReadable() {
    try {
        co_await APIClient::shared().postJSON<User>(QString::fromLatin1(kCurrentUserPath), {},
                                                    PathSuffix::none);
        co_return true;
    } catch (const std::exception&) {
        co_return false;
    }
}

} // namespace

QCoro::Task<LoginQRCode> fetchLoginQRCode() {
    co_return co_await api::suffixFallback([](PathSuffix suffix) {
        return APIClient::shared().get<LoginQRCode>(QString::fromLatin1(kQRCodePath), {}, suffix);
    });
}

QRCheckPhase parseQRPhase(const AnyJSON& value) {
    if (isIntegral(value)) {
        switch (value.toInteger()) {
        case -1:
        case 3:
            return QRCheckPhase::expired;
        case 1:
            return QRCheckPhase::scanned;
        case 2:
            return QRCheckPhase::success;
        default:
            return QRCheckPhase::pending;
        }
    }
    if (value.isString())
        return phaseOfText(value.toString().toLower()).value_or(QRCheckPhase::pending);
    const QJsonObject object = value.isObject() ? value.toObject() : QJsonObject();
    for (const char* flagKey : {"loggedIn", "loginSuccess", "confirmed"})
        if (booleanValue(object.value(key(flagKey))).value_or(false)) return QRCheckPhase::success;
    const QJsonValue status = firstPresent(object, {"status", "state", "scanStatus", "code"});
    QString statusText;
    if (isIntegral(status))
        statusText = QString::number(status.toInteger());
    else if (status.isString())
        statusText = status.toString();
    if (const auto phase = phaseOfText(statusText.toLower())) return *phase;
    const QJsonValue msg = object.value(key("msg"));
    if (msg.isString() && containsSuccessWord(msg.toString())) return QRCheckPhase::success;
    return QRCheckPhase::pending;
}

QCoro::Task<QRCheckResult> checkLoginQRCode(QString uuid) {
    const APIParams query{{QStringLiteral("uuid"), uuid}};
    auto request = api::suffixFallback([query](PathSuffix suffix) {
        return APIClient::shared().getDictionary(QString::fromLatin1(kQRCheckPath), query, suffix);
    });
    const QJsonObject answer = co_await std::move(request);
    CookieStore::shared().saveFromHTTPCookieStorage(AppConfig::apiBaseURL());

    const QJsonValue okValue = answer.value(key("ok"));
    const bool ok = okValue.isBool() && okValue.toBool();
    const QJsonValue msgValue = answer.value(key("msg"));
    const std::optional<QString> msg =
        msgValue.isString() ? std::optional<QString>(msgValue.toString()) : std::nullopt;

    QRCheckResult result;
    if (!ok) {
        const bool expired = msg && (msg->contains(QStringLiteral("过期")) ||
                                     msg->toLower().contains(QStringLiteral("expired")));
        result.phase = expired ? QRCheckPhase::expired : QRCheckPhase::pending;
        result.message = msg;
        result.raw = answer;
        co_return result;
    }

    const QJsonValue data = answer.value(key("data"));
    QJsonObject payload;
    if (data.isObject())
        payload = data.toObject();
    else if (isIntegral(data))
        payload = QJsonObject{{QStringLiteral("status"), data.toInteger()}};
    else if (data.isString())
        payload = QJsonObject{{QStringLiteral("status"), data}, {QStringLiteral("msg"), data}};
    else
        payload = answer;

    result.phase = parseQRPhase(payload);
    const bool undecided =
        result.phase == QRCheckPhase::pending || result.phase == QRCheckPhase::scanned;
    if (undecided && sessionStored()) {
        if (co_await currentUserReadable()) result.phase = QRCheckPhase::success;
    } else if (undecided && msg && containsSuccessWord(*msg)) {
        result.phase = QRCheckPhase::success;
    }
    const QJsonValue payloadMsg = payload.value(key("msg"));
    if (msg)
        result.message = msg;
    else if (payloadMsg.isString())
        result.message = payloadMsg.toString();
    result.raw = payload;
    co_return result;
}

} // namespace kivo::APIService
