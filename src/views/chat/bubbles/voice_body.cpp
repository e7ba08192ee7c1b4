/*
 * Draws a voice clip as a speaker symbol and its length in seconds, in a body whose width grows
 * with the length between fixed bounds. The speaker is filled while the player's current address
 * equals the clip's. Clicking asks to play the clip when it has an address and a player is
 * present.
 */
#include "views/chat/bubbles/voice_body.h"

#include "services/media/voice_player.h"
#include "views/chat/bubbles/body_paint.h"
#include "views/chat/bubbles/bubble_body_style.h"
#include "views/common/theme.h"

#include <QPainter>

#include <algorithm>

namespace kivo {

namespace {

using namespace BubbleBodyStyle;

// A double prime after the number of seconds.
constexpr char16_t kSecondsMark = u'\u2033';

QFont lengthFont() {
    return BodyPaint::font(kVoiceTextSize, QFont::Medium);
}

} // namespace

qint64 VoiceBody::secondsOf(const ChatMessage& message) {
    // A clip with no length is treated as one second long.
    return message.voiceSeconds().value_or(1);
}

int VoiceBody::widthFor(qint64 seconds) {
    // In 64 bits: a server may send any length.
    qint64 width =
        kVoiceBaseWidth + kVoicePerSecond * std::clamp<qint64>(seconds, -1'000'000, 1'000'000);
    if (width >= kVoiceMaxWidth) width = kVoiceMaxWidth;
    if (width <= kVoiceMinWidth) width = kVoiceMinWidth;
    return int(width);
}

bool VoiceBody::isPlaying(const ChatMessage& message, const BodyContext& context) {
    if (!context.player) return false;
    const auto url = message.voiceURL();
    const auto playing = context.player->playingURL();
    return url && playing && *url == *playing;
}

QSize VoiceBody::sizeFor(const ChatMessage& message, const BodyContext&) const {
    const int height = std::max(kVoiceIconSize, BodyPaint::lineHeight(lengthFont()));
    return {widthFor(secondsOf(message)), height};
}

void VoiceBody::paint(QPainter* painter, const QRect& rect, const ChatMessage& message,
                      const BodyContext& context) const {
    const QFont font = lengthFont();
    const QString length = QString::number(secondsOf(message)) + QChar(kSecondsMark);
    // The length text is cut to the room left after the icon and gap, never below zero.
    const int textWidth = std::min(BodyPaint::textWidth(length, font),
                                   std::max(0, rect.width() - kVoiceIconSize - kVoiceSpacing));
    const int contentWidth = kVoiceIconSize + kVoiceSpacing + textWidth;
    // Own clips sit at the right of their bubble, other people's at the left.
    const int left = context.isMine ? rect.right() + 1 - contentWidth : rect.left();
    const qreal middle = rect.top() + rect.height() / 2.0;
    const QString symbol = isPlaying(message, context) ? QStringLiteral("speaker.wave.2.fill")
                                                       : QStringLiteral("speaker.wave.2");
    BodyPaint::drawSymbol(
        painter, symbol,
        QRectF(left, middle - kVoiceIconSize / 2.0, kVoiceIconSize, kVoiceIconSize), Theme::text());
    const int lineHeight = BodyPaint::lineHeight(font);
    BodyPaint::drawLines(painter,
                         QPointF(left + kVoiceIconSize + kVoiceSpacing, middle - lineHeight / 2.0),
                         {BodyPaint::elided(length, font, textWidth)}, font, Theme::text());
}

BodyAction VoiceBody::actionAt(const QPoint& point, const QSize& size, const ChatMessage& message,
                               const BodyContext& context) const {
    const auto url = message.voiceURL();
    // No action outside the body, without an address or without a player.
    if (!QRect(QPoint(0, 0), size).contains(point) || !url || !context.player) return {};
    BodyAction action;
    action.kind = BodyAction::Kind::PlayVoice;
    action.url = *url;
    return action;
}

} // namespace kivo
