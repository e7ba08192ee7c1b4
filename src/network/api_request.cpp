#include "network/api_request.h"

namespace kivo::api {

QCoro::Task<QJsonObject> queryThenFormDictionary(const QString& path, const APIParams& params,
                                                 bool zorqSuffix, APIClient& client) {
    APIClient* c = &client;
    return firstSuccess<QJsonObject>(
        {[c, path, params, zorqSuffix] { return c->getDictionary(path, params, zorqSuffix); },
         [c, path, params, zorqSuffix] {
             return c->postJSONDictionary(path, params, zorqSuffix);
         }});
}

QCoro::Task<QJsonObject> formThenQueryDictionary(const QString& path, const APIParams& params,
                                                 bool zorqSuffix, APIClient& client) {
    APIClient* c = &client;
    return firstSuccess<QJsonObject>(
        {[c, path, params, zorqSuffix] { return c->postJSONDictionary(path, params, zorqSuffix); },
         [c, path, params, zorqSuffix] { return c->getDictionary(path, params, zorqSuffix); }});
}

QJsonObject answerObject(const AnyJSON& payload) {
    if (payload.isObject()) {
        const QJsonValue data = payload.toObject().value(QLatin1StringView("data"));
        if (data.isObject()) return data.toObject();
        return payload.toObject();
    }
    return {};
}

} // namespace kivo::api
