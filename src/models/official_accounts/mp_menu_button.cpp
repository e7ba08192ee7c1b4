/*
 * Reads an official-account menu button tree from JSON, recursing into children with a depth
 * counter that the public from starts at 1. Hashes a button over the same fields operator==
 * compares, children included.
 */
#include "models/official_accounts/mp_menu_button.h"

#include "json/json_readers.h"
#include "json/record_hash.h"

#include <QJsonArray>

#include <algorithm>

namespace kivo {

std::optional<MpMenuButton> MpMenuButton::from(const QJsonObject& object) {
    return from(object, 1);
}

std::optional<MpMenuButton> MpMenuButton::from(const QJsonObject& object, int depth) {
    const auto id = pick(object, {"id", "menuId"}, int64);
    if (!id) return {};
    const auto name = pick(object, {"name"}, stringFlex);
    if (!name) return {};
    MpMenuButton b;
    b.id = *id;
    b.name = *name;
    const QJsonValue children = object.value(QLatin1StringView("children"));
    // At depth kMaxDepth children are not read, so a tree keeps at most 16 levels. One non-object
    // entry drops the whole child list, while single children that give nothing are skipped.
    if (children.isArray() && depth < kMaxDepth) {
        const QJsonArray array = children.toArray();
        const bool allObjects = std::all_of(array.begin(), array.end(),
                                            [](const QJsonValue& v) { return v.isObject(); });
        if (allObjects)
            for (const QJsonValue& child : array)
                if (auto button = from(child.toObject(), depth + 1)) b.children.append(*button);
    }
    b.menuType = pick(object, {"menuType", "type"}, int64).value_or(0);
    b.url = pick(object, {"url"}, stringFlex);
    b.content = pick(object, {"content", "text"}, stringFlex);
    return b;
}

size_t qHash(const MpMenuButton& v, size_t seed) {
    return recordhash::combine(seed, v.id, v.name, v.menuType, v.url, v.content, v.children);
}

} // namespace kivo
