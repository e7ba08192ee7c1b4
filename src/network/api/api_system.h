#pragma once

#include "config/app_update.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo::APIService {

// Asks the server whether a newer desktop build exists. A download address
// is given only as an https URL (a relative path is resolved on the
// resource server first): the installer fetches and runs what it points at.
QCoro::Task<AppUpdateCheckResult> checkAppVersion();

// The local file of a chat resource: the media cache's copy when there is
// one, else the download stored there. A size its message declared (above
// 0) bounds the download. Download and storage errors are thrown.
QCoro::Task<QUrl> downloadChatResource(QUrl remoteURL, QString suggestedName,
                                       std::optional<qint64> declaredBytes = std::nullopt);

} // namespace kivo::APIService
