/*
 * Fetches a login QR code and polls its state, each through the suffix fallback. After each poll
 * the HTTP cookies are saved, and whether a token is then stored feeds both the parsing of the
 * result and a further check that reads the current user.
 */
#include "network/api/api_qr_login.h"

#include "config/app_config.h"
#include "models/contacts/user.h"
#include "json/json_readers.h"
#include "network/api/api_login.h"
#include "network/api_client.h"
#include "network/api_request.h"
#include "network/cookie_store.h"

#include <exception>
#include <utility>

namespace kivo::APIService {

namespace {

constexpr const char* kQRCodePath = "/login/qrcode";
constexpr const char* kQRCheckPath = "/login/qrcode/check";

bool sessionStored() {
    return CookieStore::shared().token().has_value();
}

QCoro::Task<bool> currentUserReadable() {
    try {
        co_await currentUser();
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

QCoro::Task<QRCheckResult> checkLoginQRCode(QString uuid) {
    const APIParams query{{QStringLiteral("uuid"), uuid}};
    auto request = api::suffixFallback([query](PathSuffix suffix) {
        return APIClient::shared().getDictionary(QString::fromLatin1(kQRCheckPath), query, suffix);
    });
    const QJsonObject answer = co_await std::move(request);
    // Cookies are saved before the token is looked up, so a session set by this very answer
    // counts.
    CookieStore::shared().saveFromHTTPCookieStorage(AppConfig::apiBaseURL());

    const bool session = sessionStored();
    QRCheckResult result = QRCheckResult::from(answer, session);
    // Only an undecided result with a stored session costs the extra request. Any std::exception
    // while reading the user leaves the phase as it was.
    if (result.undecided() && session) {
        const bool readable = co_await currentUserReadable();
        if (readable) result.phase = QRCheckPhase::success;
    }
    co_return result;
}

} // namespace kivo::APIService
