/*
 * Reads an official account from a JSON object and refuses one without an id of at least 1 or
 * without a name. Most fields accept several key names, and qHash folds in every field.
 */
#include "models/official_accounts/mp_account.h"

#include "json/json_readers.h"
#include "json/record_hash.h"

namespace kivo {

namespace {
constexpr const char* kAccountTypeKey = "accountType";
constexpr const char* kAccountTypeKeySnake = "account_type";

// A Boolean "verified" decides, else a Boolean "enterprise", else "verified"
// read as the integer 1.
bool verifiedOf(const QJsonObject& object) {
    const QJsonValue verified = object.value(QLatin1StringView("verified"));
    // A Boolean "verified", false included, ends the lookup; "enterprise" is consulted only when
    // "verified" is not a Boolean.
    if (const auto b = booleanValue(verified)) return *b;
    if (const auto b = booleanValue(object.value(QLatin1StringView("enterprise")))) return *b;
    // A missing or non-integer "verified" compares unequal to 1 and gives false.
    return int64(verified) == 1;
}
} // namespace

std::optional<MpAccount> MpAccount::from(const QJsonObject& object) {
    const auto id = pick(object, {"id", "mpId"}, int64);
    // A missing, zero or negative id refuses the whole object.
    if (!id || *id < 1) return {};
    const auto name = pick(object, {"name", "nick"}, stringFlex);
    // Without a name read from "name" or "nick", the account is refused.
    if (!name) return {};
    MpAccount a;
    a.id = *id;
    a.name = *name;
    a.followed = flag(object.value(QLatin1StringView("followed")));
    a.verified = verifiedOf(object);
    a.accountType =
        pick(object, {kAccountTypeKey, "mpType", kAccountTypeKeySnake, "type"}, int64).value_or(1);
    a.intro = pick(object, {"intro"}, stringFlex);
    a.avatar = pick(object, {"avatar"}, stringFlex);
    // A missing follower count reads as 0, as does a missing "fans" key.
    a.fanCount = pick(object, {"fanCount", "fans"}, int64).value_or(0);
    a.enterpriseName = pick(object, {"enterpriseName", "subjectName", "companyName"}, stringFlex);
    a.loginname = pick(object, {"loginname"}, stringFlex);
    return a;
}

size_t qHash(const MpAccount& v, size_t seed) {
    return recordhash::combine(seed, v.id, v.name, v.intro, v.avatar, v.fanCount, v.followed,
                               v.accountType, v.verified, v.enterpriseName, v.loginname);
}

} // namespace kivo
