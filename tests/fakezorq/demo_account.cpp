/*
 * Registers the demo account's routes on a FakeZorq server: a fixed base configuration naming the
 * session cookie, a login that accepts one login name with either of two password forms and sets
 * that cookie, a current-user route that answers only requests sending the cookie back, and an
 * empty chat list. Login and current user share only the cookie name and token constants.
 */
#include "fakezorq/demo_account.h"

#include "fakezorq/fake_zorq.h"

#include <QJsonArray>
#include <QJsonObject>

namespace fakezorq {

namespace {

constexpr const char* kLoginName = "demo";
// "demo123" salted and hashed (plain form), and that encrypted under the
// client's default key (protected form).
constexpr const char* kPlainForm = "81bb73c06b1dbc724d87d68aae6e95ee";
constexpr const char* kProtectedForm =
    "zXdzPmwFhPBppeGbJ9mjA1CR127RIP+wiGAowGabOKac89EWoPQdaRuFEnwHaiaI";
constexpr const char* kCookieName = "zorq_session";
constexpr const char* kSessionToken = "demo-session-token";

QString path(const char* apiPath) {
    return QStringLiteral("/myzorq") + QLatin1StringView(apiPath);
}

// Only a whole trimmed name=value pair matches, so "a=1; zorq_session=demo-session-token" passes
// while a longer token or another cookie name fails.
bool hasDemoSession(const RecordedRequest& request) {
    const QByteArray expected = QByteArray(kCookieName) + '=' + kSessionToken;
    for (const QByteArray& part : request.header("Cookie").split(';'))
        if (part.trimmed() == expected) return true;
    return false;
}

} // namespace

void installDemoAccount(FakeZorq& server) {
    server.setReply(path("/config/base"),
                    Reply::success(QJsonObject{{"session_cookie_name", kCookieName},
                                               {"im_heartbeat_timeout", 30},
                                               {"zorqim_title", "Kivo demo"}}));
    // Both the login name and pd5 must match; any other pair gets a failure reply and no cookie.
    server.setHandler(path("/login"), [](const RecordedRequest& request) {
        const QString pd5 = request.param(QStringLiteral("pd5"));
        const bool known =
            request.param(QStringLiteral("loginname")) == QLatin1StringView(kLoginName);
        if (!known ||
            (pd5 != QLatin1StringView(kProtectedForm) && pd5 != QLatin1StringView(kPlainForm)))
            return Reply::failure(QStringLiteral("用户名或密码错误"));
        Reply accepted = Reply::success();
        // The cookie carries the fixed token that hasDemoSession looks for, so /user/curr succeeds
        // only once the client sends it back.
        accepted.withCookie(kCookieName, kSessionToken, "Path=/; HttpOnly");
        return accepted;
    });
    server.setHandler(path("/user/curr"), [](const RecordedRequest& request) {
        // Without the cookie this answers the 1001 envelope instead of the user data.
        if (!hasDemoSession(request)) return Reply::envelope(false, 1001, QStringLiteral("未登录"));
        return Reply::success(QJsonObject{{"id", 10001},
                                          {"nick", QStringLiteral("演示用户")},
                                          {"loginname", kLoginName},
                                          {"searchflag", 1},
                                          {"fdvalidtype", 1}});
    });
    server.setReply(path("/chat/list"), Reply::success(QJsonArray{}));
}

} // namespace fakezorq
