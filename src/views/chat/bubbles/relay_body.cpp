/*
 * Draws a group relay carried in a text message. payloadOf finds and parses the relay and keeps
 * results in a shared cache. layoutOf wraps the title and example and sums the card height, and
 * paint walks the same steps with the same fonts and spacings so the drawn lines fill exactly the
 * height sizeFor returned. A message with no relay is measured and painted from an empty payload,
 * but yields no click action.
 */
#include "views/chat/bubbles/relay_body.h"

#include "views/chat/bubbles/body_paint.h"
#include "views/chat/bubbles/bubble_body_style.h"
#include "views/common/theme.h"

#include <QHash>
#include <QPainter>

namespace kivo {

namespace {

using namespace BubbleBodyStyle;

// Lines a relay's title or example may take: the server decides their length.
constexpr int kMaxLines = 6;
// Parsed relay payloads by message text: rows are measured and painted
// often, and their text only parses once.
constexpr qsizetype kParsedLimit = 512;

QFont titleFont() {
    return BodyPaint::font(kRelayTitleSize, QFont::DemiBold);
}
QFont exampleFont() {
    return BodyPaint::font(kRelayExampleSize);
}
QFont stateFont() {
    return BodyPaint::font(kRelayStateSize);
}

struct Layout {
    QStringList title;
    QStringList example;
    int height = 0;
};

Layout layoutOf(const GroupRelayPayload& relay) {
    Layout layout;
    const int inner = kRelayWidth - 2 * kRelayPadding;
    const int iconSide = BodyPaint::lineHeight(titleFont());
    // The title shares its first line with a square icon one title line high, so it wraps to the
    // inner width minus that icon and its gap.
    layout.title =
        BodyPaint::wrapped(relay.title, titleFont(), inner - iconSide - kRelayIconGap, kMaxLines);
    // An empty title still takes one line, so the icon keeps its row and the height never drops
    // below it.
    if (layout.title.isEmpty()) layout.title.append(QString());
    layout.height = kRelayPadding + int(layout.title.size()) * BodyPaint::lineHeight(titleFont());
    if (!relay.example.isEmpty()) {
        layout.example = BodyPaint::wrapped(relay.example, exampleFont(), inner, kMaxLines);
        layout.height +=
            kRelaySpacing + int(layout.example.size()) * BodyPaint::lineHeight(exampleFont());
    }
    // For one title line and no example the height is padding, one title line, spacing, one state
    // line and padding.
    layout.height += kRelaySpacing + BodyPaint::lineHeight(stateFont()) + kRelayPadding;
    return layout;
}

bool travelsAsText(const ChatMessage& message) {
    const auto kind = message.kind();
    // A message travels as text when it has no ct, when kind() gives nothing, or when its kind is
    // text.
    return !message.ct || !kind || *kind == MessageContentType::text;
}

} // namespace

std::optional<GroupRelayPayload> RelayBody::payloadOf(const ChatMessage& message) {
    if (!travelsAsText(message) || !message.c) return std::nullopt;
    // Only a JSON object can be a relay: plain texts cost one look.
    const QString& text = *message.c;
    qsizetype first = 0;
    while (first < text.size() && text.at(first).isSpace())
        ++first;
    // Blank text, or text not starting with a brace, returns here without touching the cache or
    // the parser.
    if (first == text.size() || text.at(first) != u'{') return std::nullopt;

    static QHash<QString, std::optional<GroupRelayPayload>> parsed;
    const auto it = parsed.constFind(text);
    if (it != parsed.constEnd()) return *it;
    // At the limit the whole cache is emptied rather than trimmed; failed parses are stored too,
    // so a bad object is parsed only once until then.
    if (parsed.size() >= kParsedLimit) parsed.clear();
    const auto payload = GroupRelayPayload::parse(message.c);
    parsed.insert(text, payload);
    return payload;
}

QString RelayBody::stateLineOf(const GroupRelayPayload& relay) {
    // Only status 1 carries the item count; any other status gives the same fixed line.
    if (relay.status == 1)
        return QStringLiteral("进行中 · ") + QString::number(relay.itemCount) +
               QStringLiteral(" 人");
    return QStringLiteral("已结束");
}

QSize RelayBody::sizeFor(const ChatMessage& message, const BodyContext&) const {
    const auto relay = payloadOf(message).value_or(GroupRelayPayload{});
    return {kRelayWidth, layoutOf(relay).height};
}

void RelayBody::paint(QPainter* painter, const QRect& rect, const ChatMessage& message,
                      const BodyContext&) const {
    const auto relay = payloadOf(message).value_or(GroupRelayPayload{});
    const Layout layout = layoutOf(relay);
    BodyPaint::drawWhiteCard(painter, rect);
    const int left = rect.left() + kRelayPadding;
    qreal y = rect.top() + kRelayPadding;
    const int iconSide = BodyPaint::lineHeight(titleFont());
    BodyPaint::drawSymbol(painter, QStringLiteral("list.number"),
                          QRectF(left, y, iconSide, iconSide), Theme::text());
    BodyPaint::drawLines(painter, QPointF(left + iconSide + kRelayIconGap, y), layout.title,
                         titleFont(), Theme::text());
    y += int(layout.title.size()) * BodyPaint::lineHeight(titleFont());
    if (!layout.example.isEmpty()) {
        y += kRelaySpacing;
        BodyPaint::drawLines(painter, QPointF(left, y), layout.example, exampleFont(),
                             BodyPaint::secondaryText());
        y += int(layout.example.size()) * BodyPaint::lineHeight(exampleFont());
    }
    y += kRelaySpacing;
    BodyPaint::drawLines(painter, QPointF(left, y), {stateLineOf(relay)}, stateFont(),
                         Theme::primary());
}

BodyAction RelayBody::actionAt(const QPoint& point, const QSize& size, const ChatMessage& message,
                               const BodyContext&) const {
    // Clicks outside the measured size, or on a message without a relay, give no action.
    if (!QRect(QPoint(0, 0), size).contains(point)) return {};
    const auto relay = payloadOf(message);
    if (!relay) return {};
    BodyAction action;
    action.kind = BodyAction::Kind::OpenRelay;
    action.relay = relay;
    return action;
}

} // namespace kivo
