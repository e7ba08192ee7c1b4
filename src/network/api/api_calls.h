#pragma once

#include <QJsonArray>

#include <qcoro/qcorotask.h>

namespace kivo::APIService {

// The STUN/TURN servers for a call's page: a GET of "/im/turnserver" (no
// query, no suffix), its data normalised to {"urls": [...], "username"?,
// "credential"?} entries. Never throws: a failed request gives the empty
// list, and a call then runs without such servers.
QCoro::Task<QJsonArray> iceServers();

} // namespace kivo::APIService
