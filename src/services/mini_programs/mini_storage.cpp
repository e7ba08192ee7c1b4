/*
 * Keeps each mini program's key-value storage in user settings, one setting per key, plus one
 * index setting that records, per app, the byte count charged for each of its keys. setValue
 * checks the per-value and per-program limits against the index before writing, and remove and
 * clear keep the index in step.
 */
#include "services/mini_programs/mini_storage.h"

#include "json/json_readers.h"
#include "json/json_text.h"
#include "settings/user_defaults.h"

#include <QJsonObject>

namespace kivo::MiniStorage {

namespace {

QString indexKey() {
    return QString::fromLatin1(kIndexKey);
}

// app id -> {storage key: bytes}.
QJsonObject readIndex() {
    const QJsonValue stored = UserDefaults::json(indexKey());
    return stored.isObject() ? stored.toObject() : QJsonObject();
}

QJsonObject keysOf(const QJsonObject& index, const QString& appId) {
    return index.value(appId).toObject();
}

// Reads the index afresh, drops the app's entry when it has no keys left, and drops the whole
// setting when no app has any.
void writeKeys(const QString& appId, const QJsonObject& keys) {
    QJsonObject index = readIndex();
    if (keys.isEmpty())
        index.remove(appId);
    else
        index.insert(appId, keys);
    if (index.isEmpty())
        UserDefaults::remove(indexKey());
    else
        UserDefaults::setJson(indexKey(), index);
}

qint64 total(const QJsonObject& keys) {
    qint64 sum = 0;
    for (auto it = keys.begin(); it != keys.end(); ++it)
        sum += int64(it.value()).value_or(0);
    return sum;
}

} // namespace

QString storageKey(const QString& appId, const QJsonValue& key) {
    // Example: app "a" with key "b" gives the prefix followed by "a_b"; a key that stringFlex
    // can't read gives the prefix, the app id and "_" alone.
    return QString::fromLatin1(kKeyPrefix) + appId + u'_' + stringFlex(key).value_or(QString());
}

QJsonValue value(const QString& appId, const QJsonValue& key) {
    const QJsonValue stored = UserDefaults::json(storageKey(appId, key));
    // A key that was never stored answers as JSON null.
    return stored.isUndefined() ? QJsonValue(QJsonValue::Null) : stored;
}

bool setValue(const QString& appId, const QJsonValue& key, const QJsonValue& data) {
    const QString full = storageKey(appId, key);
    const qint64 valueBytes = writeJson(data).size();
    if (valueBytes > kMaxValueBytes) return false;
    // Each key is charged its full setting name in UTF-8 plus its JSON text.
    const qint64 bytes = full.toUtf8().size() + valueBytes;
    QJsonObject keys = keysOf(readIndex(), appId);
    // The key's own earlier charge is left out, so a replacement is measured by its new size: with
    // 900 charged, 100 of them for this key, a 150-byte write is checked as 800 + 150.
    const qint64 others = total(keys) - int64(keys.value(full)).value_or(0);
    if (others + bytes > kMaxProgramBytes) return false;
    UserDefaults::setJson(full, data);
    keys.insert(full, bytes);
    writeKeys(appId, keys);
    return true;
}

void remove(const QString& appId, const QJsonValue& key) {
    const QString full = storageKey(appId, key);
    UserDefaults::remove(full);
    QJsonObject keys = keysOf(readIndex(), appId);
    // The index is rewritten only when it was tracking the key.
    if (keys.contains(full)) {
        keys.remove(full);
        writeKeys(appId, keys);
    }
}

void clear(const QString& appId) {
    const QJsonObject keys = keysOf(readIndex(), appId);
    // Only keys that the index tracks are removed.
    for (auto it = keys.begin(); it != keys.end(); ++it)
        UserDefaults::remove(it.key());
    writeKeys(appId, {});
}

} // namespace kivo::MiniStorage
