#include "models/contacts/user_settings.h"

#include "models/contacts/ext_flag.h"
#include "json/json_readers.h"

namespace kivo {

namespace {

constexpr const char* kExtData = "extData";
constexpr const char* kPatSuffixSnake = "pat_suffix";
constexpr const char* kPatSuffixCamel = "patSuffix";

QJsonValue valueOf(const QJsonObject& object, const char* key) {
    return object.value(QLatin1StringView(key));
}

QString textOr(const QJsonObject& object, const char* key) {
    return stringFlex(valueOf(object, key)).value_or(QString());
}

// On unless the value reads as an integer other than 1.
bool onUnlessOtherInteger(const QJsonValue& value) {
    const auto number = int64(value);
    return !number || *number == 1;
}

// A key that is absent takes `absent`; a present one is on unless it reads as
// an integer other than 1 (so a present null is on).
bool localSwitch(const QJsonObject& object, const char* key, bool absent) {
    const auto it = object.constFind(QLatin1StringView(key));
    if (it == object.constEnd()) return absent;
    return onUnlessOtherInteger(it.value());
}

// The extension dictionary's value wins over the top-level one; a switch
// found nowhere is on.
bool privacySwitch(const QJsonObject& ext, const QJsonObject& object, const char* name) {
    auto text = stringFlex(valueOf(ext, name));
    if (!text) text = stringFlex(valueOf(object, name));
    return ExtFlag::isOn(text);
}

} // namespace

UserSettings UserSettings::from(const QJsonObject& userDict) {
    const QJsonObject& d = userDict;
    const QJsonValue extValue = valueOf(d, kExtData);
    const QJsonObject ext = extValue.isObject() ? extValue.toObject() : QJsonObject();

    UserSettings s;
    s.nick = textOr(d, "nick");
    s.sign = textOr(d, "sign");
    s.loginname = textOr(d, "loginname");
    s.phone = textOr(d, "phone");
    // Only "email" is an address. The password change also sends an
    // "emailpwd" field carrying the protected password, so a value under that
    // key must never be shown as the user's e-mail.
    s.email = textOr(d, "email");
    s.avatar = stringFlex(valueOf(d, "avatar"));

    s.remindOn = pick(d, {"msgremindflag", "remindflag"}, int64).value_or(1) == 1;
    s.friendVerifyOn = onUnlessOtherInteger(valueOf(d, "fdvalidtype"));
    s.searchableOn = onUnlessOtherInteger(valueOf(d, "searchflag"));

    s.uidFind = privacySwitch(ext, d, "uidFind");
    s.phoneFind = privacySwitch(ext, d, "phoneFind");
    s.emailFind = privacySwitch(ext, d, "emailFind");
    s.loginNameFind = privacySwitch(ext, d, "loginNameFind");
    s.groupAdd = privacySwitch(ext, d, "groupAdd");
    s.qrcodeAdd = privacySwitch(ext, d, "qrcodeAdd");
    s.cardAdd = privacySwitch(ext, d, "cardAdd");

    auto suffix = stringFlex(valueOf(ext, kPatSuffixSnake));
    if (!suffix) suffix = stringFlex(valueOf(d, kPatSuffixSnake));
    if (!suffix) suffix = stringFlex(valueOf(ext, kPatSuffixCamel));
    if (!suffix) suffix = stringFlex(valueOf(d, kPatSuffixCamel));
    s.patSuffix = suffix.value_or(QString());

    s.enterToSend = localSwitch(d, "entertosendflag", true);
    s.autoDownload = localSwitch(d, "autodownloadotherflag", true);
    s.keepOriginMedia = localSwitch(d, "keeporiginmediaflag", false);
    return s;
}

} // namespace kivo
