#pragma once

#include <QJsonArray>

#include <qcoro/qcorotask.h>

namespace kivo::CallICEServers {

// The STUN/TURN servers for the call page: a GET of "/im/turnserver" (no
// query, no suffix) through the shared client, its data normalised to
// {"urls": [...], "username"?, "credential"?} entries. Never throws: a failed
// request gives the empty list, and calls then run without such servers.
QCoro::Task<QJsonArray> fetch();

} // namespace kivo::CallICEServers
