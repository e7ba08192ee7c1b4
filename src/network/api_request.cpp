/*
 * Implements the two raw-dictionary retry orders and the choice of answer object. Each chain gives
 * firstSuccess two attempts over one client, path, parameter set and suffix, differing only in
 * whether GET or form POST runs first.
 */
#include "network/api_request.h"

namespace kivo::api {

QCoro::Task<QJsonObject> queryThenFormDictionary(const QString& path, const APIParams& params,
                                                 PathSuffix suffix, APIClient& client) {
    // Path and params are copied into the lambdas, so only the client must outlive the returned
    // task.
    APIClient* c = &client;
    return firstSuccess<QJsonObject>(
        {[c, path, params, suffix] { return c->getDictionary(path, params, suffix); },
         [c, path, params, suffix] { return c->postJSONDictionary(path, params, suffix); }});
}

QCoro::Task<QJsonObject> formThenQueryDictionary(const QString& path, const APIParams& params,
                                                 PathSuffix suffix, APIClient& client) {
    APIClient* c = &client;
    return firstSuccess<QJsonObject>(
        {[c, path, params, suffix] { return c->postJSONDictionary(path, params, suffix); },
         [c, path, params, suffix] { return c->getDictionary(path, params, suffix); }});
}

// For {"data":{"id":1}} the result is {"id":1}; for {"data":[1]} it is the whole payload; for an
// array payload it is {}.
QJsonObject answerObject(const AnyJSON& payload) {
    if (payload.isObject()) {
        const QJsonValue data = payload.toObject().value(QLatin1StringView("data"));
        if (data.isObject()) return data.toObject();
        return payload.toObject();
    }
    return {};
}

} // namespace kivo::api
