#pragma once

// Where every part of one message row goes at one row width: laid out once
// per message and width and kept by the bubble delegate, so painting,
// measuring and hit-testing never lay text out again.

#include "views/chat/bubbles/bubble_rules.h"
#include "views/chat/bubbles/bubble_text_block.h"
#include "views/chat/bubbles/message_body.h"

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>

#include <optional>

namespace kivo {

struct MessageRow;

// What a row's layout depends on besides the message.
struct BubbleInputs {
    int width = 0; // the whole row, list padding included
    bool isMine = false;
    bool isGroup = false;
    bool multiSelect = false;
    bool sendFailed = false;
    std::optional<QString> translation;
    QFont font; // the family and style the sizes apply to

    bool operator==(const BubbleInputs& other) const {
        return width == other.width && isMine == other.isMine && isGroup == other.isGroup &&
               multiSelect == other.multiSelect && sendFailed == other.sendFailed &&
               translation == other.translation;
    }
};

struct BubbleLayout {
    BubbleInputs inputs;
    QSize size; // the whole row
    bool system = false;

    QRect check; // the multi-select check mark; empty outside multi-select

    // A system row's only text.
    BubbleTextBlock systemText;

    QRect avatar;
    std::optional<QUrl> messageAvatarURL; // the message's own avatar, resolved
    BubbleTextBlock nick;

    QRect quote; // the block with its fill
    QRect quoteBar;
    BubbleTextBlock quoteText;

    QRect bubble; // the frame
    bool filled = true;
    QRect body;                            // the body inside the padding
    const MessageBody* bodyImpl = nullptr; // null: the text below is the body
    BubbleTextBlock text;
    bool textSelectable = false; // the text body proper, not a placeholder
    std::optional<QRect> burnMark;
    // Beside the bubble, on its free side, when the message was not sent.
    std::optional<QRect> failedMark;

    QRect translation;
    BubbleTextBlock translationText;

    BubbleRules::Receipt receipt;
    BubbleTextBlock receiptText;

    BubbleTextBlock timeText;

    // rowKey goes into the body context so a body can name its row.
    static BubbleLayout make(const MessageRow& row, const BubbleInputs& inputs,
                             const BodyContext& baseContext);
    // The widest a body may be for these inputs.
    static int bodyMaxWidth(const BubbleInputs& inputs, bool compact);
};

} // namespace kivo
