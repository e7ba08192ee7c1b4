#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// A group the user belongs to, as the group list shows it.
struct GroupItem {
    qint64 groupid = 0;
    std::optional<QString> name;
    std::optional<QString> avatar;
    std::optional<QString> intro;
    std::optional<QString> notice;

    qint64 id() const { return groupid; }

    // Nothing when no id key reads as an integer, or the first one that does
    // reads 0. Text fields take JSON strings only, as they are.
    static std::optional<GroupItem> from(const QJsonObject& object);

    bool operator==(const GroupItem&) const = default;
};

size_t qHash(const GroupItem& value, size_t seed = 0);

} // namespace kivo
