#pragma once

#include <QJsonValue>
#include <QString>
#include <QVariant>

namespace kivo {

// The user-defaults store: one JSON file of typed values (Boolean, integer,
// double, text, arrays, objects), readable only by the user. Absent and a
// stored false stay distinct. Safe to use from any thread.
class UserDefaults {
public:
    static bool contains(const QString& key);
    static QVariant value(const QString& key, const QVariant& fallback = {});
    // The stored value as JSON; Undefined when absent.
    static QJsonValue json(const QString& key);
    static void setValue(const QString& key, const QVariant& value);
    static void setJson(const QString& key, const QJsonValue& value);
    static void remove(const QString& key);
    static void sync();

    // Typed reads; the fallback applies only when the key is absent.
    static bool boolValue(const QString& key, bool fallback = false);
    static qint64 intValue(const QString& key, qint64 fallback = 0);
    static QString stringValue(const QString& key, const QString& fallback = {});

    // The file behind the store. Tests point it at a temporary folder before
    // first use; by default it is "<config dir>/KivoIM/defaults.json".
    static QString filePath();
    static void useFile(const QString& path);

    // Goes up on every write, removal and change of file, so that readers
    // on hot paths can keep a value and read it again only when it moved.
    static quint64 generation();
};

} // namespace kivo
