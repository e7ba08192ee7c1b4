/*
 * Sends a form POST whose answer carries no data, either once with a given suffix or through the
 * suffix fallback chain.
 */
#include "network/api/api_form.h"

#include "network/api_request.h"

#include <utility>

namespace kivo::api {

QCoro::Task<> postForm(QString path, APIParams form, PathSuffix suffix) {
    co_await APIClient::shared().postJSON<EmptyData>(std::move(path), std::move(form), suffix);
}

QCoro::Task<> postFormWithFallback(QString path, APIParams form) {
    // path and form are captured by value, so every attempt the chain makes posts the same copies
    // under a different suffix.
    auto request = suffixFallback([path, form](PathSuffix suffix) {
        return APIClient::shared().postJSON<EmptyData>(path, form, suffix);
    });
    co_await std::move(request);
}

} // namespace kivo::api
