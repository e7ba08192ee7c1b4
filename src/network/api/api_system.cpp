#include "network/api/api_system.h"

#include "config/app_config.h"
#include "network/api_client.h"
#include "network/api_request.h"
#include "storage/app_cache.h"
#include "json/json_readers.h"

namespace kivo::APIService {

namespace {

constexpr const char* kVersionPath = "/sys/version";
// The platform code of this client in the version table.
constexpr const char* kVersionType = "4";

std::optional<QUrl> updateURL(const QJsonValue& value) {
    const QString text = stringFlex(value).value_or(QString()).trimmed();
    if (text.isEmpty()) return {};
    std::optional<QUrl> url;
    const QUrl direct(text, QUrl::StrictMode);
    const QString scheme = direct.scheme().toLower();
    if (direct.isValid() && (scheme == u"http" || scheme == u"https"))
        url = direct;
    else
        url = AppConfig::resolveResourceURL(text);
    // A package fetched over plain http could be swapped on the way.
    if (!url || url->scheme().toLower() != u"https") return {};
    return url;
}

} // namespace

QCoro::Task<AppUpdateCheckResult> checkAppVersion() {
    const APIParams query{{QStringLiteral("version"), AppConfig::appVersion()},
                          {QStringLiteral("type"), QString::fromLatin1(kVersionType)}};
    const AnyJSON payload = co_await APIClient::shared().get<AnyJSON>(
        QString::fromLatin1(kVersionPath), query, PathSuffix::zorq);
    const QJsonObject answer = api::answerObject(payload);
    AppUpdateCheckResult result;
    result.hasUpdate = int64(answer.value(QLatin1StringView("updateflag"))) == 1;
    result.force = int64(answer.value(QLatin1StringView("forceflag"))) == 1;
    result.version = stringFlex(answer.value(QLatin1StringView("version")));
    result.content = stringFlex(answer.value(QLatin1StringView("content")));
    result.downloadURL = updateURL(answer.value(QLatin1StringView("url")));
    co_return result;
}

QCoro::Task<QUrl> downloadChatResource(QUrl remoteURL, QString suggestedName,
                                       std::optional<qint64> declaredBytes) {
    if (const auto cached = AppCache::existingMediaFile(remoteURL, suggestedName))
        co_return QUrl::fromLocalFile(*cached);
    // Streamed to a hidden file beside the cache, so that a large download
    // never sits in memory and the move to its name is a rename.
    const QString partial = AppCache::newPartialDownloadPath();
    auto download = APIClient::shared().downloadResourceToFile(remoteURL, partial, declaredBytes);
    co_await std::move(download);
    co_return QUrl::fromLocalFile(AppCache::ingestChatMediaFile(partial, remoteURL, suggestedName));
}

} // namespace kivo::APIService
