#include "settings/user_defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>

#include <atomic>
#include <optional>

#include "json/json_readers.h"

namespace kivo {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The values live in memory; the file follows them. A write marks the values
// dirty and asks the main event loop for one flush at the end of its turn,
// however many writes the turn makes. The flush hands a copy (shared, so
// cheap) to a single background thread, which writes a temporary file next
// to the real one and renames it over it: the file on disk is always a whole
// old version or a whole new one, never a part.
struct Store {
    QMutex mutex;
    QString path;
    bool loaded = false;
    QVariantMap values;
    bool dirty = false;
    bool flushPosted = false;
    QCoreApplication* exitHookFor = nullptr;

    // Held while a snapshot is taken and written, so that writes land in
    // the order their snapshots were taken.
    QMutex writeMutex;
    // What the writer writes next, and where; taken by whichever write runs
    // first.
    std::optional<QVariantMap> pending;
    QString pendingPath;
    bool writeQueued = false;

    QThreadPool writer;

    Store() {
        writer.setMaxThreadCount(1);
        writer.setExpiryTimeout(-1);
    }
};

std::atomic<quint64> g_generation{1};
std::atomic<quint64> g_fileWrites{0};

Store& store() {
    static Store instance;
    return instance;
}

QString defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/KivoIM/defaults.json");
}

QVariantMap readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    if (bytes.trimmed().isEmpty()) return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return {};
    QVariantMap values;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        values.insert(it.key(), it.value().toVariant());
    return values;
}

// Creates the folder and an empty file readable only by the user, so that
// the file exists from the first use on.
void prepareFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly)) file.close();
    file.setPermissions(kOwnerOnly);
}

void loadLocked(Store& s) {
    if (s.loaded) return;
    if (s.path.isEmpty()) s.path = defaultPath();
    prepareFile(s.path);
    s.values = readFile(s.path);
    s.loaded = true;
}

void writeFile(const QString& path, const QVariantMap& values) {
    QJsonObject object;
    for (auto it = values.begin(); it != values.end(); ++it)
        object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.setPermissions(kOwnerOnly);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return;
    }
    if (file.commit()) g_fileWrites.fetch_add(1, std::memory_order_relaxed);
}

// Writes the newest pending snapshot, if any. Any thread.
void writePending() {
    Store& s = store();
    QMutexLocker writing(&s.writeMutex);
    std::optional<QVariantMap> values;
    QString path;
    {
        QMutexLocker lock(&s.mutex);
        values.swap(s.pending);
        path = s.pendingPath;
    }
    if (values) writeFile(path, *values);
}

// Queues one background write of whatever is pending when it runs.
void startWriter(Store& s) {
    s.writer.start([] {
        {
            QMutexLocker lock(&store().mutex);
            store().writeQueued = false;
        }
        writePending();
    });
}

// Moves the values to the writer when they changed. With `now` the write
// happens on the calling thread, after any write in flight, before returning.
void flush(bool now) {
    Store& s = store();
    bool queue = false;
    {
        QMutexLocker lock(&s.mutex);
        s.flushPosted = false;
        if (s.dirty) {
            s.pending = s.values;
            s.pendingPath = s.path;
            s.dirty = false;
        }
        if (!now && s.pending && !s.writeQueued) {
            s.writeQueued = true;
            queue = true;
        }
    }
    if (now)
        writePending();
    else if (queue)
        startWriter(s);
}

void flushAtExit() {
    flush(true);
    store().writer.waitForDone();
    QMutexLocker lock(&store().mutex);
    store().exitHookFor = nullptr;
}

// Called with the store locked after every change of the values.
void changedLocked(Store& s) {
    g_generation.fetch_add(1, std::memory_order_release);
    s.dirty = true;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        // No event loop to wait for: the change goes to the file at once.
        s.pending = s.values;
        s.pendingPath = s.path;
        s.dirty = false;
        if (!s.writeQueued) {
            s.writeQueued = true;
            startWriter(s);
        }
        return;
    }
    if (s.exitHookFor != app) {
        // The last changes reach the file when the application object goes.
        qAddPostRoutine(flushAtExit);
        s.exitHookFor = app;
    }
    if (s.flushPosted) return;
    s.flushPosted = true;
    QMetaObject::invokeMethod(
        app, [] { flush(false); }, Qt::QueuedConnection);
}

} // namespace

bool UserDefaults::contains(const QString& key) {
    QMutexLocker lock(&store().mutex);
    loadLocked(store());
    return store().values.contains(key);
}

QVariant UserDefaults::value(const QString& key, const QVariant& fallback) {
    QMutexLocker lock(&store().mutex);
    loadLocked(store());
    return store().values.value(key, fallback);
}

QJsonValue UserDefaults::json(const QString& key) {
    QMutexLocker lock(&store().mutex);
    loadLocked(store());
    const auto found = store().values.constFind(key);
    if (found == store().values.cend()) return QJsonValue(QJsonValue::Undefined);
    return QJsonValue::fromVariant(*found);
}

void UserDefaults::setValue(const QString& key, const QVariant& value) {
    QMutexLocker lock(&store().mutex);
    loadLocked(store());
    store().values.insert(key, value);
    changedLocked(store());
}

void UserDefaults::setJson(const QString& key, const QJsonValue& value) {
    setValue(key, value.toVariant());
}

void UserDefaults::remove(const QString& key) {
    QMutexLocker lock(&store().mutex);
    loadLocked(store());
    store().values.remove(key);
    changedLocked(store());
}

void UserDefaults::sync() {
    flush(true);
}

bool UserDefaults::boolValue(const QString& key, bool fallback) {
    const QJsonValue v = json(key);
    if (v.isUndefined() || v.isNull()) return fallback;
    if (v.isBool()) return v.toBool();
    if (v.isDouble()) return v.toDouble() != 0;
    if (v.isString()) {
        const QString s = v.toString().trimmed().toLower();
        return s == u"true" || s == u"yes" || s.toLongLong() != 0;
    }
    return false;
}

qint64 UserDefaults::intValue(const QString& key, qint64 fallback) {
    const QJsonValue v = json(key);
    if (v.isUndefined()) return fallback;
    if (v.isBool()) return v.toBool() ? 1 : 0;
    if (v.isDouble()) return int64(v).value_or(0);
    if (v.isString()) return v.toString().trimmed().toLongLong();
    return 0;
}

QString UserDefaults::stringValue(const QString& key, const QString& fallback) {
    const QJsonValue v = json(key);
    if (v.isUndefined()) return fallback;
    if (v.isString()) return v.toString();
    if (v.isDouble()) return numberText(v);
    if (v.isBool()) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return {};
}

QString UserDefaults::filePath() {
    QMutexLocker lock(&store().mutex);
    if (store().path.isEmpty()) store().path = defaultPath();
    return store().path;
}

void UserDefaults::useFile(const QString& path) {
    // What the old file still owes goes to it first.
    flush(true);
    QMutexLocker lock(&store().mutex);
    store().values.clear();
    store().loaded = false;
    store().path = path;
    g_generation.fetch_add(1, std::memory_order_release);
}

quint64 UserDefaults::generation() {
    return g_generation.load(std::memory_order_acquire);
}

quint64 UserDefaults::fileWrites() {
    return g_fileWrites.load(std::memory_order_relaxed);
}

} // namespace kivo
