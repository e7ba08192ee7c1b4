#pragma once

#include "config/app_update.h"

#include <qcoro/qcorotask.h>

namespace kivo::APIService {

// Asks the server whether a newer desktop build exists. A download address
// is given only as an https URL (a relative path is resolved on the
// resource server first): the installer fetches and runs what it points at.
QCoro::Task<AppUpdateCheckResult> checkAppVersion();

} // namespace kivo::APIService
