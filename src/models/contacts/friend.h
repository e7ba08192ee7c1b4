#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// A row of the friend list (also of the user search).
struct Friend {
    qint64 uid = 0;
    std::optional<QString> nick;
    std::optional<QString> remarkname;
    std::optional<QString> avatar;
    // The server's index letter; the friend list is sorted by it.
    std::optional<QString> letter;
    std::optional<QString> sign;

    qint64 id() const { return uid; }

    // The remark, else the nick, else "用户" + uid; empty texts are passed over.
    QString displayName() const;

    // Nothing when no uid key reads as an integer, or the first one that does
    // reads 0. Text fields take JSON strings only, as they are.
    static std::optional<Friend> from(const QJsonObject& object);

    bool operator==(const Friend&) const = default;
};

size_t qHash(const Friend& value, size_t seed = 0);

} // namespace kivo
