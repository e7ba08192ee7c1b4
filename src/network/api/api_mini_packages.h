#pragma once

#include "models/mini_programs/mini_program_item.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo::APIService {

// The available mini programs, in the server's order.
QCoro::Task<QList<MiniProgramItem>> miniList();

// The server's answer object as it is ("needUpdate", "versionCode", ...);
// empty when the answer is no object.
QCoro::Task<QJsonObject> miniCheckUpdate(QString appId, qint64 localVersion);

// A package's zip bytes; the server's refusals and anything that is not a zip
// archive fail.
QCoro::Task<QByteArray> miniDownloadPackage(QString appId, std::optional<qint64> versionCode);

} // namespace kivo::APIService
