/*
 * Keeps the recent mini programs as JSON text in one user-defaults value. recent parses it into
 * items in stored order; record reads up to kReadLimit of them back, moves the given item to the
 * front and writes the trimmed list again.
 */
#include "storage/mini_program_recent_store.h"

#include "json/json_text.h"
#include "settings/user_defaults.h"

#include <QJsonArray>

namespace kivo::MiniProgramRecentStore {

namespace {

// How many entries the update reads back before trimming to kStoredLimit.
constexpr int kReadLimit = 40;

QString key() {
    return QString::fromLatin1(kKey);
}

// The stored rows, or none at all when the data is no JSON array of objects.
QJsonArray storedRows() {
    const QJsonValue stored = UserDefaults::json(key());
    // The array is stored as a JSON string; any other stored value reads as no rows.
    if (!stored.isString()) return {};
    const auto parsed = parseJsonText(stored.toString().toUtf8());
    if (!parsed || !parsed->isArray()) return {};
    const QJsonArray rows = parsed->toArray();
    // A single row that is not an object discards the whole list.
    for (const QJsonValue& row : rows)
        if (!row.isObject()) return {};
    return rows;
}

QJsonObject storedForm(const MiniProgramItem& item) {
    QJsonObject object;
    object.insert(QLatin1StringView("appId"), item.appId);
    object.insert(QLatin1StringView("name"), item.name);
    object.insert(QLatin1StringView("versionCode"), item.versionCode);
    if (item.iconURL) object.insert(QLatin1StringView("iconUrl"), *item.iconURL);
    return object;
}

} // namespace

QList<MiniProgramItem> recent(int max) {
    QList<MiniProgramItem> items;
    if (max <= 0) return items;
    for (const QJsonValue& row : storedRows()) {
        // Rows that from() rejects are skipped and do not count toward max.
        if (auto item = MiniProgramItem::from(row.toObject())) items.append(*item);
        if (items.size() == max) break;
    }
    return items;
}

void record(const MiniProgramItem& item) {
    QList<MiniProgramItem> items = recent(kReadLimit);
    items.removeIf([&](const MiniProgramItem& other) { return other.appId == item.appId; });
    items.prepend(item);
    // Example: 20 stored items, none with this app id, plus the new one make 21; the oldest is
    // dropped.
    if (items.size() > kStoredLimit) items.resize(kStoredLimit);
    QJsonArray rows;
    for (const MiniProgramItem& entry : items)
        rows.append(storedForm(entry));
    UserDefaults::setValue(key(), QString::fromUtf8(writeJson(rows)));
}

} // namespace kivo::MiniProgramRecentStore
