#include "settings/user_defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

#include <atomic>

#include "models/json/json_readers.h"

#include <memory>

namespace kivo {

namespace {

bool readJsonFormat(QIODevice& device, QSettings::SettingsMap& map) {
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty()) return true;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), it.value().toVariant());
    return true;
}

bool writeJsonFormat(QIODevice& device, const QSettings::SettingsMap& map) {
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return device.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) >= 0;
}

QSettings::Format jsonFormat() {
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("json"), readJsonFormat, writeJsonFormat);
    return format;
}

struct Store {
    QMutex mutex;
    QString path;
    std::unique_ptr<QSettings> settings;
};

std::atomic<quint64> g_generation{1};

Store& store() {
    static Store instance;
    return instance;
}

QString defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/KivoIM/defaults.json");
}

// Creates the file (mode 0600) before QSettings first writes it, so that the
// saved file keeps owner-only permissions.
void prepareFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly)) file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QSettings& settingsLocked() {
    Store& s = store();
    if (!s.settings) {
        if (s.path.isEmpty()) s.path = defaultPath();
        prepareFile(s.path);
        s.settings = std::make_unique<QSettings>(s.path, jsonFormat());
    }
    return *s.settings;
}

void afterWrite(QSettings& settings) {
    g_generation.fetch_add(1, std::memory_order_release);
    settings.sync();
    QFile::setPermissions(store().path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

bool UserDefaults::contains(const QString& key) {
    QMutexLocker lock(&store().mutex);
    return settingsLocked().contains(key);
}

QVariant UserDefaults::value(const QString& key, const QVariant& fallback) {
    QMutexLocker lock(&store().mutex);
    return settingsLocked().value(key, fallback);
}

QJsonValue UserDefaults::json(const QString& key) {
    QMutexLocker lock(&store().mutex);
    QSettings& settings = settingsLocked();
    if (!settings.contains(key)) return QJsonValue(QJsonValue::Undefined);
    return QJsonValue::fromVariant(settings.value(key));
}

void UserDefaults::setValue(const QString& key, const QVariant& value) {
    QMutexLocker lock(&store().mutex);
    QSettings& settings = settingsLocked();
    settings.setValue(key, value);
    afterWrite(settings);
}

void UserDefaults::setJson(const QString& key, const QJsonValue& value) {
    setValue(key, value.toVariant());
}

void UserDefaults::remove(const QString& key) {
    QMutexLocker lock(&store().mutex);
    QSettings& settings = settingsLocked();
    settings.remove(key);
    afterWrite(settings);
}

void UserDefaults::sync() {
    QMutexLocker lock(&store().mutex);
    settingsLocked().sync();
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
    QMutexLocker lock(&store().mutex);
    store().settings.reset();
    store().path = path;
    g_generation.fetch_add(1, std::memory_order_release);
}

quint64 UserDefaults::generation() {
    return g_generation.load(std::memory_order_acquire);
}

} // namespace kivo
