#pragma once

#include "models/relay/group_relay_detail.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace kivo::APIService {

// Starts a sign-up chain in a group.
QCoro::Task<> createGroupRelay(qint64 groupid, QString title, QString example);

// Adds the user's line to a chain.
QCoro::Task<> joinGroupRelay(QString relayid, QString content);

// A chain with all its lines. A refusal gives a detail of defaults.
QCoro::Task<GroupRelayDetail> groupRelayDetail(QString relayid);

} // namespace kivo::APIService
