#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// One item of the conversation with an official account: an article card,
// the account's text or something the signed-in user sent.
struct MpSessionFeedItem {
    qint64 id = 0;
    // "article", "image_article", "user", "user_text", "mp_text", ...
    std::optional<QString> msgType;
    std::optional<qint64> articleId;
    std::optional<QString> title;
    std::optional<QString> summary;
    std::optional<QString> cover;
    std::optional<QString> text;
    // 1 marks an article item; 0 when not sent.
    qint64 contentType = 0;
    std::optional<QString> createTime;
    // Sent by the signed-in user: shown on the user's side.
    bool isMine = false;

    // Shown as an article card that opens the reader.
    bool isArticle() const;
    // The first non-empty of title, text and summary, else "消息".
    QString displayText() const;

    // The id is "id", else "articleId", else `fallbackId` (the row's position
    // counted from 1); nothing only when neither key reads and the fallback is
    // below 1.
    static std::optional<MpSessionFeedItem> from(const QJsonObject& object, qint64 fallbackId);

    bool operator==(const MpSessionFeedItem&) const = default;
};

size_t qHash(const MpSessionFeedItem& value, size_t seed = 0);

} // namespace kivo
