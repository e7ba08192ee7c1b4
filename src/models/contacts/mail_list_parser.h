#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

namespace kivo {

// Finds the rows of the friend-list and group-list answers.
namespace MailListParser {

// The object elements of an array, or of the array under "list", else under
// "data" (a key holding anything but an array is passed over). Unlike
// parseListJSON, no other key is looked at.
QList<QJsonObject> extractRows(const QJsonValue& data);

} // namespace MailListParser

} // namespace kivo
