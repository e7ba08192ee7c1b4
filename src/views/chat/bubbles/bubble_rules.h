#pragma once

// The decisions a message row makes from its message alone: whose it is,
// which frame and body it gets, its read receipt and its right-click menu.
// Pure functions, so the delegate, the list and the tests share one answer.

#include "config/emoji_catalog.h"
#include "models/chat/chat_message.h"
#include "models/contacts/user.h"
#include "models/relay/group_relay_payload.h"

#include <QList>
#include <QString>

#include <optional>

namespace kivo::BubbleRules {

// The signed-in user sent it: their id equals the message's `uid`, or its
// `f` when `uid` is absent.
bool isMine(const ChatMessage& message, const std::optional<User>& currentUser);

// The catalogue's replacement, kept under this name for the bubbles.
using kivo::emojiReplaced;

// The relay carried by a text-like message (no `ct`, text, or a `ct` that
// names no kind); nothing for any other kind, whatever its content.
std::optional<GroupRelayPayload> relayOf(const ChatMessage& message);

// Whether the body gets the compact frame (small padding, no fill).
bool isCompact(const ChatMessage& message);

// Whether the message is marked burn-after-reading.
bool hasBurnMark(const ChatMessage& message);

// The read-receipt line under an own message.
enum class ReceiptKind {
    None,
    ReadCount, // group: "<n>人已读", clickable
    Read,      // one-to-one: "已读"
    Unread,    // one-to-one: "未读"
};
struct Receipt {
    ReceiptKind kind = ReceiptKind::None;
    QString text;
};
Receipt receiptFor(const ChatMessage& message, bool isMine, bool isGroup);

// The right-click menu, in its order.
enum class MenuItem { Copy, Quote, Forward, CollectEmotion, Collect, Translate, Withdraw, Delete };
QList<MenuItem> menuItems(const ChatMessage& message, bool isMine);
QString menuText(MenuItem item);
bool isDestructive(MenuItem item);

} // namespace kivo::BubbleRules
