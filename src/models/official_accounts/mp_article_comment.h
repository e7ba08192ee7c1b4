#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// A comment on an official-account article.
struct MpArticleComment {
    qint64 id = 0;
    std::optional<qint64> uid;
    std::optional<QString> nick;
    std::optional<QString> text;
    qint64 likeCount = 0;
    bool liked = false;
    std::optional<QString> createTime;

    // Nothing without an id of at least 1.
    static std::optional<MpArticleComment> from(const QJsonObject& object);

    bool operator==(const MpArticleComment&) const = default;
};

size_t qHash(const MpArticleComment& value, size_t seed = 0);

} // namespace kivo
