#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// One interaction notice of the channels: a follow, a like or a comment.
struct ChannelNotifyItem {
    enum Kind : qint64 { Follow = 1, Like = 2, Comment = 3 };

    // At least 1; the notice list pages by the id of its last entry.
    qint64 id = 0;
    // One of Kind, or an interaction of another kind (0 when not sent).
    qint64 type = 0;
    std::optional<qint64> uid;
    std::optional<QString> nick;
    std::optional<QString> avatar;
    std::optional<qint64> videoId;
    std::optional<QString> preview;
    std::optional<QString> createTime;

    // Nothing when no id reads, or the id read is below 1.
    static std::optional<ChannelNotifyItem> from(const QJsonObject& object);

    bool operator==(const ChannelNotifyItem&) const = default;
};

size_t qHash(const ChannelNotifyItem& value, size_t seed = 0);

} // namespace kivo
