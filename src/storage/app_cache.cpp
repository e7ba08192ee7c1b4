#include "storage/app_cache.h"

#include <QDir>
#include <QStandardPaths>

namespace kivo::AppCache {

namespace {
QString ensure(const QString& path) {
    QDir().mkpath(path);
    return path;
}

QString baseLocation(QStandardPaths::StandardLocation location, const char* fallbackSub) {
    QString base = QStandardPaths::writableLocation(location);
    if (base.isEmpty()) base = QDir::homePath() + QLatin1StringView(fallbackSub);
    return base;
}
} // namespace

QString root() {
    return ensure(baseLocation(QStandardPaths::GenericDataLocation, "/.local/share") +
                  QStringLiteral("/KivoIM"));
}

QString avatarDir() { return ensure(root() + QStringLiteral("/Cache/Avatars")); }
QString mediaDir() { return ensure(root() + QStringLiteral("/Cache/Media")); }
QString voiceDir() { return ensure(mediaDir() + QStringLiteral("/Voice")); }
QString urlCacheDir() { return ensure(root() + QStringLiteral("/URLCache")); }
QString miniDir() { return ensure(root() + QStringLiteral("/mini")); }

QString systemCachesDir() {
    return ensure(baseLocation(QStandardPaths::GenericCacheLocation, "/.cache") + u'/' +
                  QLatin1StringView(kBundleIdentifier));
}

} // namespace kivo::AppCache
