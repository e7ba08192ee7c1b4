#pragma once

#include "models/contacts/friend.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo::APIService {

// Another user's profile as the server gives it; empty when the answer holds
// no object.
QCoro::Task<QJsonObject> userInfo(qint64 uid);

// Users matching a keyword, for the add-friend sheet. The keyword is sent as
// typed.
QCoro::Task<QList<Friend>> searchUsers(QString keyword, int pageNumber);

QCoro::Task<> friendApply(qint64 toUid, QString greet);

// The new group's id, or nothing when the answer names none.
QCoro::Task<std::optional<qint64>> createGroup(QString name, QList<qint64> uids);

} // namespace kivo::APIService
