#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace kivo {

// The signed-in account, decoded from the current-user answer. Unlike the
// tolerant records, its decoding is strict about JSON types.
struct User {
    qint64 id = 0;
    std::optional<QString> nick;
    std::optional<QString> loginname;
    std::optional<QString> avatar;
    std::optional<QString> avatarbig;
    std::optional<QString> sign;
    std::optional<QString> province;
    std::optional<QString> city;
    std::optional<QString> county;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QList<qint64>> roles;
    std::optional<qint64> searchflag;
    std::optional<qint64> fdvalidtype;
    std::optional<qint64> phonebindflag;

    // The nick when not empty, else the login name (even an empty one), else
    // "用户" + id.
    QString displayName() const;

    // "id" when present and not null, else "userId"; neither fails with
    // "missing id". Any present, non-null value of the wrong JSON type fails
    // the whole decode; `error` then says which key.
    static std::optional<User> decode(const QJsonValue& value, QString* error = nullptr);

    // "id" always, every other field under its key only when present;
    // "userId" is never written.
    QJsonObject toJson() const;

    bool operator==(const User&) const = default;
};

size_t qHash(const User& value, size_t seed = 0);

} // namespace kivo
