#pragma once

#include <QJsonValue>
#include <QString>
#include <QVariant>

namespace kivo {

// The user-defaults store: one JSON file of typed values (Boolean, integer,
// double, text, arrays, objects), readable only by the user. Absent and a
// stored false stay distinct. Safe to use from any thread.
//
// Reads and writes go to the values in memory at once. The file follows at
// the end of the main event loop's turn, written once for all the turn's
// changes on a background thread, through a temporary file renamed over it,
// so that a crash leaves either the old file or the new one. Without an
// application object each change is written in the background right away.
class UserDefaults {
public:
    static bool contains(const QString& key);
    static QVariant value(const QString& key, const QVariant& fallback = {});
    // The stored value as JSON; Undefined when absent.
    static QJsonValue json(const QString& key);
    static void setValue(const QString& key, const QVariant& value);
    static void setJson(const QString& key, const QJsonValue& value);
    static void remove(const QString& key);
    // Writes what the file still lacks now, on the calling thread, and
    // returns once the file holds every change made so far.
    static void sync();

    // Typed reads; the fallback applies only when the key is absent.
    static bool boolValue(const QString& key, bool fallback = false);
    static qint64 intValue(const QString& key, qint64 fallback = 0);
    static QString stringValue(const QString& key, const QString& fallback = {});

    // The file behind the store. Tests point it at a temporary folder before
    // first use; by default it is "<config dir>/KivoIM/defaults.json".
    // Changing the file first writes what the old one still lacks.
    static QString filePath();
    static void useFile(const QString& path);

    // Goes up on every write, removal and change of file, so that readers
    // on hot paths can keep a value and read it again only when it moved.
    static quint64 generation();

    // How many times the file has been written in this process.
    static quint64 fileWrites();
};

} // namespace kivo
