#pragma once

#include <QJsonValue>
#include <QString>

namespace kivo {

// A mini program's key-value storage in the user-defaults store, under
// "mini_mp_storage_" + app id + "_" + key. The store cannot list its keys,
// so the keys each program wrote, with their sizes, are kept in an index
// under kIndexKey: clearing removes exactly those, and the sizes bound what
// one program may keep. Main thread.
namespace MiniStorage {

inline constexpr const char* kKeyPrefix = "mini_mp_storage_";
inline constexpr const char* kIndexKey = "kivo.mini.storageIndex";
// One value, as compact JSON, and one program's keys and values in all.
inline constexpr qint64 kMaxValueBytes = 1 << 20;
inline constexpr qint64 kMaxProgramBytes = 10240LL * 1024;

// The storage key of a "key" argument: stringFlex of it (trimmed; a number
// gives its digits), or the empty suffix when that gives nothing.
QString storageKey(const QString& appId, const QJsonValue& key);

// The stored value (null included), or null when there is none.
QJsonValue value(const QString& appId, const QJsonValue& key);
// Stores data; false, storing nothing, when the value or the program's
// total would pass its bound.
bool setValue(const QString& appId, const QJsonValue& key, const QJsonValue& data);
void remove(const QString& appId, const QJsonValue& key);
// Removes every key this program stored, and only those.
void clear(const QString& appId);

} // namespace MiniStorage

} // namespace kivo
