/*
 * Builds a mini program from a list object whose keys come in camel and snake spellings, and
 * hashes every field. Each field takes the first spelling that reads. The app id is the only field
 * whose absence rejects the object.
 */
#include "models/mini_programs/mini_program_item.h"

#include "json/json_readers.h"
#include "json/record_hash.h"

namespace kivo {

namespace {
constexpr const char* kDescKeyLong = "description";
constexpr const char* kVersionNameKey = "versionName";
constexpr const char* kVersionNameKeySnake = "version_name";
constexpr const char* kPackageKeySnake = "package_url";
} // namespace

std::optional<MiniProgramItem> MiniProgramItem::from(const QJsonObject& object) {
    const auto appId = pick(object, {"appId", "app_id"}, stringFlex);
    if (!appId) return {};
    MiniProgramItem m;
    m.appId = *appId;
    // A missing name falls back to the app id, so the list still has a label to show.
    m.name = pick(object, {"name"}, stringFlex).value_or(*appId);
    m.iconURL = pick(object, {"iconUrl", "icon_url", "icon"}, stringFlex);
    m.desc = pick(object, {"desc", kDescKeyLong}, stringFlex);
    m.versionCode = pick(object, {"versionCode", "version_code"}, int64).value_or(0);
    m.versionName = pick(object, {kVersionNameKey, kVersionNameKeySnake}, stringFlex);
    m.packageURL = pick(object, {"packageUrl", kPackageKeySnake}, stringFlex);
    const QJsonValue pinTop = object.value(QLatin1StringView("pinTop"));
    // A boolean pinTop is taken as it is. Otherwise either spelling is read as an integer, and
    // only 1 pins; 2 or a missing key leaves the item unpinned.
    if (pinTop.isBool())
        m.pinTop = pinTop.toBool();
    else
        m.pinTop = pick(object, {"pinTop", "pin_top"}, int64).value_or(0) == 1;
    return m;
}

size_t qHash(const MiniProgramItem& v, size_t seed) {
    return recordhash::combine(seed, v.appId, v.name, v.iconURL, v.desc, v.versionCode,
                               v.versionName, v.packageURL, v.pinTop);
}

} // namespace kivo
