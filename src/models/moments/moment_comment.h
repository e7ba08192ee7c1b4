#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace kivo {

// One comment on a moment or on a channel video.
struct MomentComment {
    qint64 id = 0;
    std::optional<qint64> uid;
    std::optional<QString> nick;
    std::optional<QString> text;
    QStringList imagePaths;
    std::optional<QString> createTime;
    // Set when the comment answers another person.
    std::optional<qint64> replyUid;
    std::optional<QString> replyNick;

    // Every attached path resolved, videos included; unresolvable ones left out.
    QList<QUrl> imageURLs() const;

    // Nothing when no id reads, or the id read is 0.
    static std::optional<MomentComment> from(const QJsonObject& object);

    bool operator==(const MomentComment&) const = default;
};

size_t qHash(const MomentComment& value, size_t seed = 0);

} // namespace kivo
