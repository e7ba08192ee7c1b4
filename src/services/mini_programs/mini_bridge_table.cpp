// The calls answered at once from local state: the user, fixed device
// answers, the window title, storage and writing the clipboard.

#include "services/mini_programs/mini_bridge.h"

#include "json/json_readers.h"
#include "platform/clipboard_text.h"
#include "services/mini_programs/mini_storage.h"

#include <QJsonArray>

namespace kivo {

namespace {

// Builds a success answer by adding "errMsg" as "<api>:ok" to the given fields, replacing any
// "errMsg" they already hold; for example ok("login", {code}) gives {code, errMsg: "login:ok"}.
QJsonObject ok(const QString& api, QJsonObject fields = {}) {
    fields.insert(QStringLiteral("errMsg"), api + QStringLiteral(":ok"));
    return fields;
}

// An exact, case-sensitive match of api against each listed name; an empty list matches nothing.
bool isOneOf(const QString& api, std::initializer_list<const char16_t*> names) {
    return std::any_of(names.begin(), names.end(),
                       [&api](const char16_t* name) { return api == QStringView(name); });
}

} // namespace

// The fixed device description answered for "getSystemInfo". Nothing is read from the real screen
// or system, so every page sees the same numbers. The window sizes equal the screen sizes. The
// safe area agrees with its insets: height 840 − 62 = 778 and bottom inset 874 − 840 = 34.
QJsonObject MiniBridge::systemInfo() {
    return {{QStringLiteral("brand"), QStringLiteral("Apple")},
            {QStringLiteral("model"), QStringLiteral("iPhone 16 Pro")},
            {QStringLiteral("platform"), QStringLiteral("ios")},
            {QStringLiteral("system"), QStringLiteral("iOS 18.0")},
            {QStringLiteral("version"), QStringLiteral("18.0")},
            {QStringLiteral("SDKVersion"), QStringLiteral("3.0.0")},
            {QStringLiteral("pixelRatio"), 3},
            {QStringLiteral("devicePixelRatio"), 3},
            {QStringLiteral("screenWidth"), 402},
            {QStringLiteral("screenHeight"), 874},
            {QStringLiteral("windowWidth"), 402},
            {QStringLiteral("windowHeight"), 874},
            {QStringLiteral("statusBarHeight"), 54},
            {QStringLiteral("safeArea"), QJsonObject{{QStringLiteral("left"), 0},
                                                     {QStringLiteral("right"), 402},
                                                     {QStringLiteral("top"), 62},
                                                     {QStringLiteral("bottom"), 840},
                                                     {QStringLiteral("width"), 402},
                                                     {QStringLiteral("height"), 778}}},
            {QStringLiteral("safeAreaInsets"), QJsonObject{{QStringLiteral("top"), 62},
                                                           {QStringLiteral("bottom"), 34},
                                                           {QStringLiteral("left"), 0},
                                                           {QStringLiteral("right"), 0}}},
            {QStringLiteral("errMsg"), QStringLiteral("getSystemInfo:ok")}};
}

// A fixed menu button rectangle whose fields agree with one another: left + width = 274 + 116 =
// 390 = right, and top + height = 60 + 30 = 90 = bottom.
QJsonObject MiniBridge::menuButtonRect() {
    return {{QStringLiteral("width"), 116},
            {QStringLiteral("height"), 30},
            {QStringLiteral("top"), 60},
            {QStringLiteral("right"), 390},
            {QStringLiteral("bottom"), 90},
            {QStringLiteral("left"), 274},
            {QStringLiteral("errMsg"), QStringLiteral("getMenuButtonBoundingClientRect:ok")}};
}

// Joins the prefix, app id, user id and time with underscores without escaping; app "a1", user 7
// and ms 1000 give "zorq_a1_7_1000".
QString MiniBridge::loginCode(const QString& appId, qint64 userId, qint64 ms) {
    return QStringLiteral("zorq_") + appId + u'_' + QString::number(userId) + u'_' +
           QString::number(ms);
}

// Tries the api names in the order written and returns at the first match. std::nullopt means the
// call is not answered here; this includes every storage name that answerStorage does not know.
std::optional<MiniCallResult> MiniBridge::answerAtOnce(const QString& api,
                                                       const QJsonObject& options) {
    // The user is read once per call. Without a currentUser callback every user field is empty, so
    // "login" fails and "checkSession" reports fail.
    const MiniCurrentUser user =
        m_environment.currentUser ? m_environment.currentUser() : MiniCurrentUser();
    if (api == u"login") {
        // Without a user id no code is made; the call fails with a fixed text.
        if (!user.id) return MiniCallResult::failure(QStringLiteral("未登录"));
        return MiniCallResult::success(ok(
            api,
            {{QStringLiteral("code"), loginCode(m_app.appId, *user.id, m_environment.nowMs())}}));
    }
    // A missing nick falls back to a fixed text and a missing avatar to an empty text; gender is
    // always 0.
    if (isOneOf(api, {u"getUserInfo", u"getUserProfile"})) {
        const QJsonObject info{
            {QStringLiteral("nickName"), user.nick.value_or(QStringLiteral("用户"))},
            {QStringLiteral("avatarUrl"), user.avatar.value_or(QString())},
            {QStringLiteral("gender"), 0}};
        return MiniCallResult::success(ok(api, {{QStringLiteral("userInfo"), info}}));
    }
    // The call itself always succeeds; whether a user is present shows only in its errMsg.
    if (api == u"checkSession")
        return MiniCallResult::success(
            {{QStringLiteral("errMsg"),
              user.id ? QStringLiteral("checkSession:ok") : QStringLiteral("checkSession:fail")}});
    // All three names report the userInfo scope as granted, and the user is never asked.
    if (isOneOf(api, {u"getSetting", u"openSetting", u"authorize"}))
        return MiniCallResult::success(
            ok(api, {{QStringLiteral("authSetting"),
                      QJsonObject{{QStringLiteral("scope.userInfo"), true}}}}));
    if (api == u"getSystemInfo") return MiniCallResult::success(systemInfo());
    if (api == u"getMenuButtonBoundingClientRect") return MiniCallResult::success(menuButtonRect());
    // A title that stringFlex cannot read leaves the window title unchanged, yet the call still
    // answers ok; a longer title is cut to kMaxTitleChars characters.
    if (api == u"setNavigationBarTitle") {
        if (auto title = stringFlex(options.value(u"title")))
            m_host.setTitle(title->left(kMaxTitleChars));
        return MiniCallResult::success(ok(api));
    }
    // Storage names are tried after the fixed answers. For any other name answerStorage returns
    // nullopt, so control falls through to the checks below.
    if (auto stored = answerStorage(api, options)) return stored;
    if (api == u"getNetworkType")
        return MiniCallResult::success(
            ok(api, {{QStringLiteral("networkType"), QStringLiteral("wifi")}}));
    // The clipboard is written only when both a readable text and a clipboard exist; either way
    // the call answers ok.
    if (api == u"setClipboardData") {
        if (auto text = stringFlex(options.value(u"data")); text && m_environment.clipboard)
            m_environment.clipboard->setText(*text);
        return MiniCallResult::success(ok(api));
    }
    // These names are answered ok here and nothing else is done for them.
    if (isOneOf(api, {u"showToast", u"hideToast", u"showLoading", u"hideLoading", u"vibrateShort",
                      u"vibrateLong", u"makePhoneCall", u"showShareMenu",
                      u"openCustomerServiceChat", u"previewImage", u"openLocation"}))
        return MiniCallResult::success(ok(api));
    // What this desktop cannot do says so instead of feigning success.
    return std::nullopt;
}

// Storage is kept per app id. The "key" value goes to MiniStorage as given, whatever its JSON
// type, and is absent (undefined) when options has no key.
std::optional<MiniCallResult> MiniBridge::answerStorage(const QString& api,
                                                        const QJsonObject& options) {
    const QString& appId = m_app.appId;
    const QJsonValue key = options.value(u"key");
    if (isOneOf(api, {u"getStorage", u"getStorageSync"}))
        return MiniCallResult::success(
            ok(api, {{QStringLiteral("data"), MiniStorage::value(appId, key)}}));
    // A setStorage without a "data" field removes the key instead of storing a null. A value that
    // setValue refuses is reported as exceeding the storage limit.
    if (isOneOf(api, {u"setStorage", u"setStorageSync"})) {
        if (!options.contains(u"data")) {
            MiniStorage::remove(appId, key);
        } else if (!MiniStorage::setValue(appId, key, options.value(u"data"))) {
            return MiniCallResult::failure(api + QStringLiteral(":fail exceed storage limit"));
        }
        return MiniCallResult::success(ok(api));
    }
    if (isOneOf(api, {u"removeStorage", u"removeStorageSync"})) {
        MiniStorage::remove(appId, key);
        return MiniCallResult::success(ok(api));
    }
    if (api == u"clearStorage") {
        MiniStorage::clear(appId);
        return MiniCallResult::success(ok(api));
    }
    // Fixed figures whatever is stored: no keys, size 0, limit 10240.
    if (api == u"getStorageInfo")
        return MiniCallResult::success(ok(api, {{QStringLiteral("keys"), QJsonArray()},
                                                {QStringLiteral("currentSize"), 0},
                                                {QStringLiteral("limitSize"), 10240}}));
    return std::nullopt;
}

} // namespace kivo
