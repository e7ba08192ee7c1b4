#pragma once

// The one form POST of the catalogue whose answer is only a verdict: the
// envelope's "ok", its "msg" thrown as the error otherwise.

#include "config/path_suffix.h"
#include "network/api_client.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace kivo::api {

QCoro::Task<> postForm(QString path, APIParams form, PathSuffix suffix);

// The same with ".zorq_x" first, then once to the bare path.
QCoro::Task<> postFormWithFallback(QString path, APIParams form);

} // namespace kivo::api
