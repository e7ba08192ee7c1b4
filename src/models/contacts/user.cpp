/*
 * Decodes and encodes the signed-in user strictly. Two tables pair each text field and each
 * integer field with its JSON key, and decode, toJson and the loops over them all share those
 * tables, so adding a field to a table covers both directions. decode stops at the first present
 * value of the wrong type and reports that key through fail().
 */
#include "models/contacts/user.h"

#include "json/json_readers.h"
#include "json/record_hash.h"

#include <QJsonArray>

namespace kivo {

namespace {

// Pairs a JSON key with a pointer to the User member it fills, so one loop can read or write every
// field of a given type.
template <class Field> struct Keyed {
    const char* key;
    Field User::*field;
};

// The order here is the order in which decode checks these keys and in which toJson inserts them.
constexpr Keyed<std::optional<QString>> kTexts[] = {
    {"nick", &User::nick},           {"loginname", &User::loginname}, {"avatar", &User::avatar},
    {"avatarbig", &User::avatarbig}, {"sign", &User::sign},           {"province", &User::province},
    {"city", &User::city},           {"county", &User::county},       {"phone", &User::phone},
    {"email", &User::email}};

constexpr Keyed<std::optional<qint64>> kIntegers[] = {{"searchflag", &User::searchflag},
                                                      {"fdvalidtype", &User::fdvalidtype},
                                                      {"phonebindflag", &User::phonebindflag}};

// A present null counts as absent, so {"nick": null} leaves nick unset instead of failing.
bool presentValue(const QJsonObject& object, const char* key, QJsonValue& out) {
    const auto it = object.constFind(QLatin1StringView(key));
    if (it == object.constEnd() || it.value().isNull()) return false;
    out = it.value();
    return true;
}

// A JSON number with an exact 64-bit integer value; fractions are a type error.
std::optional<qint64> strictInteger(const QJsonValue& value) {
    if (!isIntegral(value)) return {};
    return value.toInteger();
}

// Writes the message only when the caller asked for one; always returns false.
bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

bool typeMismatch(QString* error, const char* key) {
    return fail(error, QStringLiteral("type mismatch for key \"%1\"").arg(QLatin1StringView(key)));
}

} // namespace

QString User::displayName() const {
    if (nick && !nick->isEmpty()) return *nick;
    if (loginname) return *loginname;
    return QStringLiteral("用户") + QString::number(id);
}

std::optional<User> User::decode(const QJsonValue& value, QString* error) {
    if (!value.isObject()) {
        fail(error, QStringLiteral("expected an object"));
        return {};
    }
    const QJsonObject object = value.toObject();
    User user;

    QJsonValue v;
    // A null "id" falls through to "userId", and the error names whichever key supplied the value.
    const char* idKey = presentValue(object, "id", v)       ? "id"
                        : presentValue(object, "userId", v) ? "userId"
                                                            : nullptr;
    if (!idKey) {
        fail(error, QStringLiteral("missing id"));
        return {};
    }
    const auto id = strictInteger(v);
    if (!id) {
        typeMismatch(error, idKey);
        return {};
    }
    user.id = *id;

    // Text keys are checked in table order, so a bad "nick" is reported before a bad "email".
    for (const auto& text : kTexts) {
        if (!presentValue(object, text.key, v)) continue;
        if (!v.isString()) {
            typeMismatch(error, text.key);
            return {};
        }
        user.*text.field = v.toString();
    }

    // A single non-integer element fails the whole decode; an empty array gives an empty but
    // present list.
    if (presentValue(object, "roles", v)) {
        if (!v.isArray()) {
            typeMismatch(error, "roles");
            return {};
        }
        QList<qint64> roles;
        for (const QJsonValue& element : v.toArray()) {
            const auto role = strictInteger(element);
            if (!role) {
                typeMismatch(error, "roles");
                return {};
            }
            roles.append(*role);
        }
        user.roles = roles;
    }

    for (const auto& integer : kIntegers) {
        if (!presentValue(object, integer.key, v)) continue;
        const auto number = strictInteger(v);
        if (!number) {
            typeMismatch(error, integer.key);
            return {};
        }
        user.*integer.field = number;
    }
    return user;
}

// Absent optionals are left out entirely rather than written as null.
QJsonObject User::toJson() const {
    QJsonObject object;
    object.insert(QLatin1StringView("id"), id);
    for (const auto& text : kTexts)
        if (const auto& value = this->*text.field)
            object.insert(QLatin1StringView(text.key), *value);
    if (roles) {
        QJsonArray array;
        for (qint64 role : *roles)
            array.append(role);
        object.insert(QLatin1StringView("roles"), array);
    }
    for (const auto& integer : kIntegers)
        if (const auto& value = this->*integer.field)
            object.insert(QLatin1StringView(integer.key), *value);
    return object;
}

// Covers every field, in declaration order.
size_t qHash(const User& v, size_t seed) {
    return recordhash::combine(seed, v.id, v.nick, v.loginname, v.avatar, v.avatarbig, v.sign,
                               v.province, v.city, v.county, v.phone, v.email, v.roles,
                               v.searchflag, v.fdvalidtype, v.phonebindflag);
}

} // namespace kivo
