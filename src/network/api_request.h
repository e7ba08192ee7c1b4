#pragma once

// The retry shapes shared by the API operations. Each attempt runs only after
// the previous one failed (with any error: transport, HTTP status, refusal,
// decoding, expired login alike); there is no delay, and only the last
// attempt's error reaches the caller. An expired login in an early attempt
// has already run APIClient::onAuthExpired when the next attempt starts.

#include "network/api_client.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <type_traits>

namespace kivo::api {

template <class T> using Attempt = std::function<QCoro::Task<T>()>;

// Runs the attempts in turn until one succeeds. The chains with their own
// shape (two paths, POST before GET, ...) are written with this directly.
template <class T> QCoro::Task<T> firstSuccess(QList<Attempt<T>> attempts) {
    std::exception_ptr lastError;
    for (const Attempt<T>& attempt : attempts) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await attempt();
                co_return;
            } else {
                co_return co_await attempt();
            }
        } catch (...) {
            lastError = std::current_exception();
        }
    }
    if (lastError) std::rethrow_exception(lastError);
    throw APIError::invalidURL();
}

// The path with ".zorq_x" first, then once the bare path. The attempt gets
// the suffix: attempt(PathSuffix::zorq), then attempt(PathSuffix::none).
template <class F> auto suffixFallback(F attempt) -> decltype(attempt(PathSuffix::zorq)) {
    using T = typename decltype(attempt(PathSuffix::zorq))::value_type;
    return firstSuccess<T>({[attempt] { return attempt(PathSuffix::zorq); },
                            [attempt] { return attempt(PathSuffix::none); }});
}

// The two-step read: a GET with the parameters as query items, then the same
// parameters once as a form POST to the same path.
template <class T>
QCoro::Task<T> queryThenForm(const QString& path, const APIParams& params, PathSuffix suffix,
                             APIClient& client = APIClient::shared()) {
    APIClient* c = &client;
    return firstSuccess<T>(
        {[c, path, params, suffix] { return c->get<T>(path, params, suffix); },
         [c, path, params, suffix] { return c->postJSON<T>(path, params, suffix); }});
}

// The reverse order: a form POST, then a GET with the same parameters.
template <class T>
QCoro::Task<T> formThenQuery(const QString& path, const APIParams& params, PathSuffix suffix,
                             APIClient& client = APIClient::shared()) {
    APIClient* c = &client;
    return firstSuccess<T>(
        {[c, path, params, suffix] { return c->postJSON<T>(path, params, suffix); },
         [c, path, params, suffix] { return c->get<T>(path, params, suffix); }});
}

// The same two shapes over the raw requests (the whole answer object).
QCoro::Task<QJsonObject> queryThenFormDictionary(const QString& path, const APIParams& params,
                                                 PathSuffix suffix,
                                                 APIClient& client = APIClient::shared());
QCoro::Task<QJsonObject> formThenQueryDictionary(const QString& path, const APIParams& params,
                                                 PathSuffix suffix,
                                                 APIClient& client = APIClient::shared());

// The object an operation reads answer fields from: the payload's "data" when
// that is an object, else the payload itself when it is an object, else an
// empty object.
QJsonObject answerObject(const AnyJSON& payload);

} // namespace kivo::api
