#include "config/app_config.h"

#include "settings/user_defaults.h"

namespace kivo::AppConfig {

namespace {

QString trimSlashes(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u'/')
        ++start;
    while (end > start && text[end - 1] == u'/')
        --end;
    return text.mid(start, end - start);
}

QString configured(const char* key) {
    const QString k = QString::fromLatin1(key);
    // Only a text (or a number, read as its text) is an address; a missing
    // key or a list or object stored there reads as no address at all.
    const QJsonValue stored = UserDefaults::json(k);
    if (!stored.isString() && !stored.isDouble() && !stored.isBool())
        return QString::fromLatin1(kDefaultServer);
    return UserDefaults::stringValue(k);
}

// The configured addresses are read on every URL built (each media URL of a
// history page), so they are kept per thread until the defaults change.
struct CachedBase {
    quint64 generation = 0;
    QString value;
};

QString cachedBase(CachedBase& cache, const char* key) {
    const quint64 now = UserDefaults::generation();
    if (cache.generation != now) {
        cache.value = trimSlashes(configured(key));
        cache.generation = now;
    }
    return cache.value;
}

QString apiBase() {
    thread_local CachedBase cache;
    return cachedBase(cache, kApiTargetKey);
}

} // namespace

QString appVersion() {
    static const QString version = [] {
#ifdef KIVO_VERSION
        const QString v = QStringLiteral(KIVO_VERSION);
        if (!v.isEmpty()) return v;
#endif
        return QStringLiteral("1.0.0");
    }();
    return version;
}

QUrl apiBaseURL() {
    return QUrl(apiBase());
}

QUrl apiURL(const QString& path, PathSuffix suffix) {
    QString p = path.startsWith(u'/') ? path : u'/' + path;
    if (suffix == PathSuffix::zorq && !p.endsWith(QLatin1StringView(kZorqSuffix)) &&
        !p.endsWith(QLatin1StringView(kAdminSuffix)))
        p += QLatin1StringView(kZorqSuffix);
    return QUrl(apiBase() + QLatin1StringView(kApiPrefix) + p);
}

QString resourceBase() {
    thread_local CachedBase cache;
    return cachedBase(cache, kResTargetKey);
}

namespace {

bool isWebBase(const QString& base) {
    const QUrl url(base);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// The resource base as resources are resolved against it: a stored base that
// is no http or https address with a host is not used. An empty one stays
// empty: with no resource server no path resolves.
QString webResourceBase() {
    const QString base = resourceBase();
    if (base.isEmpty() || isWebBase(base)) return base;
    return trimSlashes(QString::fromLatin1(kDefaultServer));
}

} // namespace

std::optional<QUrl> resolveResourceURL(const std::optional<QString>& path) {
    if (!path || path->isEmpty()) return {};
    if (path->startsWith(u"http://") || path->startsWith(u"https://")) {
        QUrl url(*path, QUrl::StrictMode);
        if (!url.isValid()) url = QUrl(*path);
        if (!url.isValid() || url.host().isEmpty()) return {};
        return url;
    }
    const QString p = path->startsWith(u'/') ? *path : u'/' + *path;
    QUrl url(webResourceBase() + p);
    if (!url.isValid() || url.isRelative()) return {};
    return url;
}

} // namespace kivo::AppConfig
