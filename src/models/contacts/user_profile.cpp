/*
 * Reads profile values from the server's info object and falls back on the target the presenter
 * already knew. Because text() treats blanks as absent, a blank remark or nick falls through to
 * the next choice.
 */
#include "models/contacts/user_profile.h"

#include "config/app_config.h"
#include "json/json_readers.h"

namespace kivo {

std::optional<QString> UserProfile::text(const char* key) const {
    return stringFlex(info.value(QLatin1StringView(key)));
}

QString UserProfile::displayNick() const {
    // The first non-blank key wins, so a profile that carries a remark shows the remark rather
    // than the nick.
    for (const char* key : {"remarkname", "remarkName", "nick"})
        if (auto value = text(key)) return *value;
    if (target.nick) return *target.nick;
    return QStringLiteral("用户") + QString::number(target.id);
}

std::optional<QString> UserProfile::nicknameLine() const {
    const auto nick = text("nick");
    const auto remark = text("remarkname");
    // Stays empty unless both values are present and differ, so the sheet does not show the same
    // name twice.
    if (!nick || !remark || *remark == *nick) return std::nullopt;
    return QStringLiteral("昵称：") + *nick;
}

std::optional<QString> UserProfile::avatarPath() const {
    if (auto own = text("avatar")) return own;
    return target.avatar;
}

std::optional<QUrl> UserProfile::avatarURL() const {
    // Tries the profile's own avatar first, and the target's only when the first one does not
    // resolve.
    if (auto own = AppConfig::resolveResourceURL(text("avatar"))) return own;
    return AppConfig::resolveResourceURL(target.avatar);
}

QString UserProfile::sign() const {
    return text("sign").value_or(QString());
}

QString UserProfile::loginname() const {
    // With no login name, uid 7 shows as "7".
    return text("loginname").value_or(QString::number(target.id));
}

// The letter is never set, and the nick falls back to the one the target already had.
Friend UserProfile::chatFriend() const {
    Friend f;
    f.uid = target.id;
    f.nick = text("nick");
    if (!f.nick) f.nick = target.nick;
    f.remarkname = text("remarkname");
    f.avatar = avatarPath();
    f.sign = text("sign");
    return f;
}

} // namespace kivo
