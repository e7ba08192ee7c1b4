#pragma once

#include "models/chat/session_fields.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// One row of the chat list: a conversation with the summary of its last
// message. Identified by `id`, the chat-link id.
struct ChatSession {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> avatar;
    // kGroupChatMode for a group chat; anything else is one-to-one.
    std::optional<qint64> chatmode;
    // The peer user's or the group's id.
    std::optional<qint64> bizid;
    std::optional<qint64> bizrole;
    std::optional<qint64> notreadcount;
    // 1 when pinned.
    std::optional<qint64> topflag;
    // 1 when muted.
    std::optional<qint64> msgfreeflag;
    std::optional<qint64> linkflag;
    // The last message's text in display form (already decrypted).
    std::optional<QString> msgresume;
    std::optional<QString> sendtime;
    std::optional<qint64> lastmsgid;
    std::optional<qint64> lastmsguid;
    std::optional<qint64> ct;
    std::optional<qint64> toreadflag;
    std::optional<qint64> atreadflag;
    // 1 when the last message is a system text.
    std::optional<qint64> sysflag;
    std::optional<QString> fromnick;

    static constexpr qint64 kGroupChatMode = 2;
    static constexpr const char* kCacheKey = "kivo.sessionCache.v1";

    // Reads a chat-list or activation row, or a cached dictionary; nothing
    // without an id.
    static std::optional<ChatSession> from(const QJsonObject& object);
    static std::optional<ChatSession> from(const SessionFields& fields);

    // The dictionary kept in the local session cache; `from` reads it back.
    QJsonObject cacheDict() const;

    bool isGroup() const { return chatmode == kGroupChatMode; }
    QString displayName() const;
    QString previewText() const;

    bool operator==(const ChatSession&) const = default;
};

size_t qHash(const ChatSession& value, size_t seed = 0);

} // namespace kivo
