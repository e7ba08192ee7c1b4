#pragma once

#include "models/moments/moment_comment.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace kivo {

// One post of the moments feed with the comments delivered with it.
struct MomentItem {
    qint64 id = 0;
    std::optional<qint64> uid;
    std::optional<QString> nick;
    std::optional<QString> avatar;
    std::optional<QString> content;
    std::optional<qint64> msgType;
    // Photos and videos alike, in the server's order.
    QStringList imagePaths;
    // As the server sent it, not resolved.
    std::optional<QString> videoURL;
    std::optional<QString> coverURL;
    qint64 likeCount = 0;
    qint64 commentCount = 0;
    bool liked = false;
    std::optional<QString> createTime;
    QList<MomentComment> comments;

    // The media paths that are not videos.
    QStringList photoPaths() const;
    QList<QUrl> imageURLs() const;
    // The video address when it resolves, else the first video among the
    // media paths.
    std::optional<QUrl> resolvedVideoURL() const;

    // Nothing when no id reads, or the id read is 0. viewerId, the signed-in
    // user, decides `liked` when the post gives its likers instead of a
    // flag; without one, such a post is not liked.
    static std::optional<MomentItem> from(const QJsonObject& object,
                                          std::optional<qint64> viewerId = std::nullopt);

    bool operator==(const MomentItem&) const = default;
};

size_t qHash(const MomentItem& value, size_t seed = 0);

} // namespace kivo
