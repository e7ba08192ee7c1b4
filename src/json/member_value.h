#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <utility>
#include <variant>

namespace kivo {

// One member of a JSON object as the record readers take it: Undefined when
// the member is absent. A string is held as its text and an integer read from
// text as its number, which spares them the JSON container a QJsonValue
// builds around a string; anything else is held as a QJsonValue.
class MemberValue {
public:
    MemberValue() = default;
    explicit MemberValue(QJsonValue value) {
        switch (value.type()) {
        case QJsonValue::String:
            m_value = value.toString();
            break;
        case QJsonValue::Undefined:
            break;
        default:
            m_value = std::move(value);
        }
    }
    static MemberValue ofText(QString text) {
        MemberValue value;
        value.m_value = std::move(text);
        return value;
    }
    static MemberValue ofInteger(qint64 number) {
        MemberValue value;
        value.m_value = number;
        return value;
    }

    bool isUndefined() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isString() const { return std::holds_alternative<QString>(m_value); }
    bool isObject() const {
        const auto* json = std::get_if<QJsonValue>(&m_value);
        return json && json->isObject();
    }
    // The text of a string member; empty for any other.
    const QString& text() const {
        static const QString none;
        const auto* text = std::get_if<QString>(&m_value);
        return text ? *text : none;
    }
    // The integer of a member read from text as one.
    const qint64* integer() const { return std::get_if<qint64>(&m_value); }
    // Any other member that is present: null, a Boolean, a number read
    // from a parsed object, an object or an array.
    const QJsonValue* other() const { return std::get_if<QJsonValue>(&m_value); }
    QJsonObject toObject() const {
        const auto* json = std::get_if<QJsonValue>(&m_value);
        return json ? json->toObject() : QJsonObject();
    }
    // The member as a QJsonValue, whatever it holds.
    QJsonValue json() const {
        if (const auto* json = std::get_if<QJsonValue>(&m_value)) return *json;
        if (const auto* text = std::get_if<QString>(&m_value)) return QJsonValue(*text);
        if (const auto* number = std::get_if<qint64>(&m_value)) return QJsonValue(*number);
        return QJsonValue(QJsonValue::Undefined);
    }

private:
    std::variant<std::monostate, qint64, QString, QJsonValue> m_value;
};

} // namespace kivo
