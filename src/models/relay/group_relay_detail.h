#pragma once

#include "models/relay/group_relay_item.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace kivo {

// The server's detail of one group relay.
struct GroupRelayDetail {
    qint64 id = 0;
    QString title;
    // The sample entry shown to joiners.
    QString example;
    qint64 status = 0;
    // Whether the current user has joined.
    bool joined = false;
    QList<GroupRelayItem> items;

    // The detail answer's data object; relayid (as requested) stands in for
    // a missing id. Never fails.
    static GroupRelayDetail from(const QJsonObject& data, const QString& relayid);

    bool operator==(const GroupRelayDetail&) const = default;
};

size_t qHash(const GroupRelayDetail& value, size_t seed = 0);

} // namespace kivo
