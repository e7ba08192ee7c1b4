/*
 * Decides things about one chat message from its fields alone: who sent it, whether a text-like
 * message carries a group relay, which frame its body gets, whether it has a burn flag, its read
 * receipt and its ordered context menu. isTextLike is the shared test. relayOf uses it directly,
 * and isCompact and menuItems rely on it, so a message with no kind or an unknown kind is treated
 * as text. Nothing is kept between calls.
 */
#include "views/chat/bubbles/bubble_rules.h"

#include "models/chat/collect_msg_builder.h"

#include <algorithm>

namespace kivo::BubbleRules {

namespace {

// No `ct`, text, or a code outside the known kinds.
bool isTextLike(const ChatMessage& message) {
    const auto kind = message.kind();
    return !message.ct || !kind || *kind == MessageContentType::text;
}

} // namespace

bool isMine(const ChatMessage& message, const std::optional<User>& currentUser) {
    if (!currentUser) return false;
    // uid is used ahead of f. When neither is set, the sender is empty and the message is never
    // counted as mine.
    const std::optional<qint64> sender = message.uid ? message.uid : message.f;
    return sender && *sender == currentUser->id;
}

std::optional<GroupRelayPayload> relayOf(const ChatMessage& message) {
    if (!isTextLike(message)) return std::nullopt;
    return GroupRelayPayload::parse(message.c);
}

bool isCompact(const ChatMessage& message) {
    const auto kind = message.kind();
    // A code outside the known kinds is text-like, so it is compact only when it carries a relay.
    if (!kind) return relayOf(message).has_value();
    switch (*kind) {
    case MessageContentType::video:
    case MessageContentType::image:
    case MessageContentType::card:
    case MessageContentType::videoCall:
    case MessageContentType::voiceCall:
    case MessageContentType::redPacket:
    case MessageContentType::location:
    case MessageContentType::emotion:
    case MessageContentType::transfer:
    case MessageContentType::mergeForward:
        return true;
    case MessageContentType::link:
    case MessageContentType::file:
    case MessageContentType::voice:
    case MessageContentType::link88:
        return false;
    case MessageContentType::text:
        return relayOf(message).has_value();
    }
    // Reached only by a kind value outside the listed enumerators.
    return false;
}

bool hasBurnMark(const ChatMessage& message) {
    // The flag is found by a plain substring search of the raw text. Only the two spellings
    // checked here match; other spacing around the colon does not.
    if (!message.operbizdata) return false;
    return message.operbizdata->contains(QLatin1StringView("\"burn\":1")) ||
           message.operbizdata->contains(QLatin1StringView("\"burn\": 1"));
}

Receipt receiptFor(const ChatMessage& message, bool isMine, bool isGroup) {
    if (!isMine) return {};
    if (isGroup) {
        // In a group, a readcount of 3 gives "3人已读". A missing count or a count of zero shows no
        // receipt.
        if (!message.readcount || *message.readcount < 1) return {};
        return {ReceiptKind::ReadCount,
                QString::number(*message.readcount) + QStringLiteral("人已读")};
    }
    // A one-to-one receipt needs mid; without it no line is shown. Any readflag other than 1,
    // including none, reads as unread.
    if (!message.mid) return {};
    if (message.readflag == 1) return {ReceiptKind::Read, QStringLiteral("已读")};
    return {ReceiptKind::Unread, QStringLiteral("未读")};
}

QList<MenuItem> menuItems(const ChatMessage& message, bool isMine) {
    QList<MenuItem> items{MenuItem::Copy, MenuItem::Quote};
    if (message.canForward()) items.append(MenuItem::Forward);
    const auto kind = message.kind();
    const bool textLike = isTextLike(message);
    // Collecting an emotion excludes plain collecting. When textLike is false, ct and the kind are
    // both present, so the dereferences of kind below only run when it has a value.
    if (CollectMsgBuilder::canCollectEmotion(message)) {
        items.append(MenuItem::CollectEmotion);
    } else if (textLike || *kind == MessageContentType::file ||
               *kind == MessageContentType::video || *kind == MessageContentType::image ||
               *kind == MessageContentType::location) {
        items.append(MenuItem::Collect);
    }
    if (textLike) items.append(MenuItem::Translate);
    if (isMine && message.canWithdraw()) items.append(MenuItem::Withdraw);
    if (message.canDelete()) items.append(MenuItem::Delete);
    return items;
}

QString menuText(MenuItem item) {
    switch (item) {
    case MenuItem::Copy:
        return QStringLiteral("复制");
    case MenuItem::Quote:
        return QStringLiteral("引用");
    case MenuItem::Forward:
        return QStringLiteral("转发");
    case MenuItem::CollectEmotion:
        return QStringLiteral("收藏表情");
    case MenuItem::Collect:
        return QStringLiteral("收藏");
    case MenuItem::Translate:
        return QStringLiteral("翻译");
    case MenuItem::Withdraw:
        return QStringLiteral("撤回");
    case MenuItem::Delete:
        return QStringLiteral("删除");
    }
    return {};
}

bool isDestructive(MenuItem item) {
    return item == MenuItem::Withdraw || item == MenuItem::Delete;
}

} // namespace kivo::BubbleRules
