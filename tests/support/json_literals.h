#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace kivo::test {

// A JSON value written in JSON syntax, scalars included; Undefined when the
// text is not JSON.
inline QJsonValue jsonValue(const QByteArray& text) {
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]");
    if (!doc.isArray() || doc.array().size() != 1) return QJsonValue(QJsonValue::Undefined);
    return doc.array().at(0);
}

// An object written in JSON syntax; empty when the text is not an object.
inline QJsonObject jsonObject(const QByteArray& text) {
    return QJsonDocument::fromJson(text).object();
}

// An array written in JSON syntax; empty when the text is not an array.
inline QJsonArray jsonArray(const QByteArray& text) {
    return QJsonDocument::fromJson(text).array();
}

} // namespace kivo::test
