/*
 * Lays out one message row for the painter: every rectangle it draws (check mark, avatar, nick,
 * quote, bubble and body, burn and failed marks, translation, receipt and time) and the row's
 * total size. It works from the row, its BubbleInputs and a base BodyContext. System messages take
 * a short path with only centred text. Otherwise the blocks stack top to bottom in a column beside
 * the avatar: each is placed at the running y, then y moves past it, with blocks aligned right for
 * one's own messages and left for others. The body comes from messageBodyFor when that returns
 * one, and from the row's display text otherwise.
 */
#include "views/chat/bubbles/bubble_layout.h"

#include "config/app_config.h"
#include "models/chat/chat_time_format.h"
#include "services/store/lists/message_list_model.h"
#include "util/plain_name.h"
#include "views/chat/bubbles/bubble_style.h"
#include "views/chat/message_list_style.h"
#include "views/common/plain_label.h"
#include "views/common/theme.h"

#include <algorithm>

namespace kivo {

namespace {

namespace S = BubbleStyle;
namespace L = MessageListStyle;

// This text is shown as the body, in the secondary colour, of a message whose isBurnDestroyed is
// true.
constexpr auto kBurnDestroyedText = u"「阅后即焚消息已销毁」";

// The content column's horizontal extent for a row.
struct Columns {
    int left = 0;  // after the check mark
    int right = 0; // before the list padding
    int columnMax = 0;
};

Columns columnsOf(const BubbleInputs& inputs) {
    Columns c;
    // left moves past the check mark only in multi-select. right never falls below left, so a row
    // narrower than its padding gives an empty span rather than a reversed one. columnMax takes
    // off the avatar, a row spacing on each side and the minimum spacer, and is kept at 40 or
    // more.
    c.left = L::kPadH + (inputs.multiSelect ? L::kCheckSize + L::kCheckSpacing : 0);
    c.right = std::max(c.left, inputs.width - L::kPadH);
    c.columnMax =
        std::max(40, c.right - c.left - S::kAvatarSize - 2 * S::kRowSpacing - S::kSpacerMinimum);
    return c;
}

QString timeLabel(const std::optional<QString>& t) {
    // An absent time gives an empty label, which make treats as no time block. A time that
    // parseDate cannot read is shown exactly as it came.
    if (!t) return {};
    if (const auto date = ChatTimeFormat::parseDate(t))
        return ChatTimeFormat::showTime(*date, false);
    return *t;
}

} // namespace

int BubbleLayout::bodyMaxWidth(const BubbleInputs& inputs, bool compact) {
    // The body gets the column's maximum minus the bubble's horizontal padding on both sides,
    // using the compact padding when compact, and never less than 1.
    return std::max(1,
                    columnsOf(inputs).columnMax - 2 * (compact ? S::kCompactPad : S::kBubblePadH));
}

BubbleLayout BubbleLayout::make(const MessageRow& row, const BubbleInputs& inputs,
                                const BodyContext& baseContext) {
    BubbleLayout out;
    out.inputs = inputs;
    const ChatMessage& message = row.message;
    const Columns cols = columnsOf(inputs);
    if (inputs.multiSelect)
        out.check = QRect(L::kPadH, L::kCheckPadTop, L::kCheckSize, L::kCheckSize);

    // System messages have no avatar, bubble or column, only their text, centred across the whole
    // span between left and right.
    if (message.isSystem()) {
        out.system = true;
        out.systemText =
            BubbleTextBlock::make(BubbleRules::emojiReplaced(row.displayText),
                                  pixelFont(inputs.font, S::kSystemTextSize, inputs.font.weight()),
                                  cols.right - cols.left, Theme::textSecondary());
        const int w = out.systemText.rect.width();
        out.systemText.rect.moveTopLeft(
            QPoint(cols.left + (cols.right - cols.left - w) / 2, S::kSystemPadV));
        const int h = out.systemText.rect.height() + 2 * S::kSystemPadV;
        // QRect::bottom is top + height - 1, hence the + 1 here and below wherever a height must
        // reach the check's lower edge.
        out.size =
            QSize(inputs.width, std::max(h, inputs.multiSelect ? out.check.bottom() + 1 : 0));
        return out;
    }

    const bool mine = inputs.isMine;
    // The avatar sits at the top of the row, on the right for one's own messages and on the left
    // for others.
    out.avatar = mine ? QRect(cols.right - S::kAvatarSize, 0, S::kAvatarSize, S::kAvatarSize)
                      : QRect(cols.left, 0, S::kAvatarSize, S::kAvatarSize);
    out.messageAvatarURL = AppConfig::resolveResourceURL(message.avatar);
    // The column's leading edge (others) or trailing edge (own).
    const int colLeft = cols.left + S::kAvatarSize + S::kRowSpacing;
    const int colRight = cols.right - S::kAvatarSize - S::kRowSpacing;
    // place moves a rect to height y and aligns it to the column edge next to the avatar. For own
    // messages, moveRight(colRight - 1) puts the rect's last pixel at colRight - 1, because
    // right() counts the last pixel rather than the edge past it.
    auto place = [&](QRect& rect, int y) {
        rect.moveTop(y);
        if (mine)
            rect.moveRight(colRight - 1);
        else
            rect.moveLeft(colLeft);
    };

    int y = 0;
    // advance moves y past a placed rect plus one column spacing; the spacing after the last block
    // is taken back at the end.
    auto advance = [&](const QRect& rect) { y = rect.bottom() + 1 + S::kColumnSpacing; };

    if (!mine && message.nick && !message.nick->isEmpty()) {
        out.nick =
            BubbleTextBlock::make(oneLineName(*message.nick),
                                  pixelFont(inputs.font, S::kNickTextSize, inputs.font.weight()),
                                  cols.columnMax, Theme::textSecondary(), 1);
        place(out.nick.rect, y);
        advance(out.nick.rect);
    }

    if (const auto quote = message.quote()) {
        // The quote's text gets the quote's width minus both pads, the bar and the gap after it.
        // The box is then built back up around the text's real size, so a short quote gives a
        // narrow box.
        const int outer = std::min(S::kQuoteMaxWidth, cols.columnMax);
        const int textMax = outer - 2 * S::kQuotePad - S::kQuoteBarWidth - S::kQuoteSpacing;
        out.quoteText = BubbleTextBlock::make(
            quote->previewLine(), pixelFont(inputs.font, S::kQuoteTextSize, inputs.font.weight()),
            textMax, Theme::textSecondary(), S::kQuoteMaxLines);
        const QSize inner = out.quoteText.size();
        out.quote =
            QRect(0, 0, inner.width() + 2 * S::kQuotePad + S::kQuoteBarWidth + S::kQuoteSpacing,
                  inner.height() + 2 * S::kQuotePad);
        place(out.quote, y);
        // The bar lies inside the top-left pad and is as tall as the text; the text starts one
        // spacing to its right.
        out.quoteBar = QRect(out.quote.left() + S::kQuotePad, out.quote.top() + S::kQuotePad,
                             S::kQuoteBarWidth, inner.height());
        out.quoteText.rect.moveTopLeft(
            QPoint(out.quoteBar.right() + 1 + S::kQuoteSpacing, out.quoteBar.top()));
        advance(out.quote);
    }

    // The bubble and its body.
    bool compact = BubbleRules::isCompact(message);
    QSize bodySize;
    if (message.isBurnDestroyed()) {
        out.text = BubbleTextBlock::make(
            QString::fromUtf16(kBurnDestroyedText),
            pixelFont(inputs.font, S::kBurnDestroyedTextSize, inputs.font.weight()),
            bodyMaxWidth(inputs, compact), Theme::textSecondary());
        bodySize = out.text.size();
    } else {
        out.bodyImpl = messageBodyFor(message);
        if (out.bodyImpl) {
            // A body that reports itself bare for this message makes the bubble compact even when
            // isCompact said no.
            compact = compact || out.bodyImpl->isBare(message);
            BodyContext context = baseContext;
            context.isMine = mine;
            context.maxWidth = bodyMaxWidth(inputs, compact);
            // The body's own size is clipped to the width it was given and to 16384 (1 << 14)
            // high, so a body asking for more cannot widen the row or stretch it without bound.
            bodySize =
                out.bodyImpl->sizeFor(message, context).boundedTo(QSize(context.maxWidth, 1 << 14));
        } else {
            // The text body, also standing in for a kind whose body is not
            // there: it shows the kind's label in the ordinary frame.
            compact = false;
            out.text = BubbleTextBlock::make(
                BubbleRules::emojiReplaced(row.displayText),
                pixelFont(inputs.font, S::kBodyTextSize, inputs.font.weight()),
                bodyMaxWidth(inputs, compact), Theme::text());
            out.textSelectable = true;
            bodySize = out.text.size();
        }
    }
    out.filled = !compact;
    const int padH = compact ? S::kCompactPad : S::kBubblePadH;
    const int padV = compact ? S::kCompactPad : S::kBubblePadV;
    out.bubble =
        QRect(0, 0, bodySize.width() + 2 * padH, std::max(1, bodySize.height()) + 2 * padV);
    place(out.bubble, y);
    out.body = QRect(out.bubble.topLeft() + QPoint(padH, padV), bodySize);
    // Only the text paths fill out.text, so a body from messageBodyFor leaves it empty and
    // unplaced.
    if (!out.text.isEmpty()) out.text.rect.moveTopLeft(out.body.topLeft());
    if (BubbleRules::hasBurnMark(message))
        out.burnMark =
            QRect(out.bubble.right() + 1 - S::kBurnMarkPad - S::kBurnMarkSize,
                  out.bubble.top() + S::kBurnMarkPad, S::kBurnMarkSize, S::kBurnMarkSize);
    if (inputs.sendFailed) {
        const int side = S::kFailedMarkSize;
        // The failed mark goes beside the bubble on the side away from the avatar, one row spacing
        // off, centred on the bubble's height.
        const int x = mine ? out.bubble.left() - S::kRowSpacing - side
                           : out.bubble.right() + 1 + S::kRowSpacing;
        out.failedMark = QRect(x, out.bubble.center().y() - side / 2, side, side);
    }
    advance(out.bubble);

    if (inputs.translation && !inputs.translation->isEmpty()) {
        out.translationText = BubbleTextBlock::make(
            *inputs.translation,
            pixelFont(inputs.font, S::kTranslationTextSize, inputs.font.weight()),
            cols.columnMax - 2 * S::kTranslationPad, Theme::textSecondary());
        out.translation =
            QRect(QPoint(0, 0), out.translationText.size() +
                                    QSize(2 * S::kTranslationPad, 2 * S::kTranslationPad));
        place(out.translation, y);
        out.translationText.rect.moveTopLeft(out.translation.topLeft() +
                                             QPoint(S::kTranslationPad, S::kTranslationPad));
        advance(out.translation);
    }

    out.receipt = BubbleRules::receiptFor(message, mine, inputs.isGroup);
    if (out.receipt.kind != BubbleRules::ReceiptKind::None) {
        const QColor colour = out.receipt.kind == BubbleRules::ReceiptKind::Unread
                                  ? Theme::textSecondary()
                                  : Theme::primary();
        out.receiptText = BubbleTextBlock::make(
            out.receipt.text, pixelFont(inputs.font, S::kReceiptTextSize, inputs.font.weight()),
            cols.columnMax, colour, 1);
        place(out.receiptText.rect, y);
        advance(out.receiptText.rect);
    }

    const QString time = timeLabel(message.t);
    if (!time.isEmpty()) {
        out.timeText = BubbleTextBlock::make(
            time, pixelFont(inputs.font, S::kTimeTextSize, inputs.font.weight()), cols.columnMax,
            Theme::textTertiary(), 1);
        place(out.timeText.rect, y);
        advance(out.timeText.rect);
    }

    // This takes back the spacing the last advance added, so the row ends at the bottom of its
    // last block.
    const int columnBottom = y - S::kColumnSpacing;
    // The row is still at least as tall as the avatar, and in multi-select it reaches the check's
    // lower edge.
    const int height =
        std::max({columnBottom, S::kAvatarSize, inputs.multiSelect ? out.check.bottom() + 1 : 0});
    out.size = QSize(inputs.width, height);
    return out;
}

} // namespace kivo
