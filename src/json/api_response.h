#pragma once

#include "json/json_readers.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace kivo {

// A JSON payload held in plain form. Numbers with an exact 64-bit integer
// value read as integers (isIntegral), other numbers as doubles; nulls inside
// arrays and objects stay null.
using AnyJSON = QJsonValue;

// The payload of answers that carry nothing the caller needs: any JSON value.
struct EmptyData {
    static std::optional<EmptyData> decode(const QJsonValue&) { return EmptyData{}; }
    bool operator==(const EmptyData&) const = default;
};

// How a payload type is decoded from the envelope's "data". Types supply a
// static decode(const QJsonValue&) -> std::optional<T>.
template <class T>
struct PayloadDecoder {
    static std::optional<T> decode(const QJsonValue& value) { return T::decode(value); }
};

template <>
struct PayloadDecoder<QJsonValue> {
    static std::optional<QJsonValue> decode(const QJsonValue& value) { return value; }
};

// The envelope {ok, code, msg, data} of every HTTP answer. A key that is
// present with the wrong JSON type fails the whole envelope: "ok" must be a
// JSON Boolean, "code" an integer, "msg" a string.
template <class T = AnyJSON>
struct APIResponse {
    std::optional<bool> ok;
    std::optional<qint64> code;
    std::optional<QString> msg;
    std::optional<T> data;

    static std::optional<APIResponse> decode(const QJsonObject& object) {
        APIResponse response;
        const QJsonValue ok = object.value(QLatin1StringView("ok"));
        if (!ok.isUndefined() && !ok.isNull()) {
            if (!ok.isBool()) return {};
            response.ok = ok.toBool();
        }
        const QJsonValue code = object.value(QLatin1StringView("code"));
        if (!code.isUndefined() && !code.isNull()) {
            if (!isIntegral(code)) return {};
            response.code = code.toInteger();
        }
        const QJsonValue msg = object.value(QLatin1StringView("msg"));
        if (!msg.isUndefined() && !msg.isNull()) {
            if (!msg.isString()) return {};
            response.msg = msg.toString();
        }
        const QJsonValue data = object.value(QLatin1StringView("data"));
        if (!data.isUndefined() && !data.isNull()) {
            auto decoded = PayloadDecoder<T>::decode(data);
            if (!decoded) return {};
            response.data = std::move(decoded);
        }
        return response;
    }

    // The codes with which the server says that the login has expired.
    bool isAuthExpired() const { return code && *code >= 1001 && *code <= 1003; }
};

} // namespace kivo
