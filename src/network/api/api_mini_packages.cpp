/*
 * Mini-program catalogue calls: the list, an update check and the package download, each with the
 * zorq suffix. The list and update answers pass through with little reshaping, and the download
 * returns the client's raw bytes.
 */
#include "network/api/api_mini_packages.h"

#include "json/json_readers.h"
#include "network/api_client.h"
#include "network/api_request.h"

namespace kivo::APIService {

QCoro::Task<QList<MiniProgramItem>> miniList() {
    // This list is read POST first, unlike the other catalogue reads.
    const AnyJSON answer =
        co_await api::formThenQuery<AnyJSON>(QStringLiteral("/mini/list"), APIParams(), PathSuffix::zorq);
    co_return recordsOf<MiniProgramItem>(parseListJSON(answer));
}

QCoro::Task<QJsonObject> miniCheckUpdate(QString appId, qint64 localVersion) {
    const APIParams body{{QStringLiteral("appId"), appId},
                         {QStringLiteral("localVersion"), localVersion}};
    const AnyJSON answer = co_await APIClient::shared().postJSON<AnyJSON>(
        QStringLiteral("/mini/checkUpdate"), body, PathSuffix::zorq);
    // No fields are read here; the caller interprets the answer object.
    co_return answer.toObject();
}

QCoro::Task<QByteArray> miniDownloadPackage(QString appId, std::optional<qint64> versionCode) {
    APIParams query{{QStringLiteral("appId"), appId}};
    // versionCode goes out only when present and positive; without it, or with 0, the request
    // names the appId alone.
    if (versionCode && *versionCode > 0) query.insert(QStringLiteral("versionCode"), *versionCode);
    co_return co_await APIClient::shared().downloadData(QStringLiteral("/mini/downloadPackage"),
                                                        query, PathSuffix::zorq);
}

} // namespace kivo::APIService
