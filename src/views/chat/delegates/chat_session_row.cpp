/*
 * Computes and paints one chat row of the session list. layout turns a SessionRow, a width and the
 * current time into a ChatSessionRowLayout that holds every text already elided and every
 * rectangle and baseline, all relative to the row's top-left corner. paint only draws from that
 * struct, so a caller can keep a layout and reuse it until the row, the width or the day changes.
 * The fonts are built once as function statics, and the pin and mute pixmaps are cached per name
 * and device pixel ratio, so repeated painting rebuilds neither.
 */
#include "views/chat/delegates/chat_session_row.h"

#include "config/app_config.h"
#include "models/chat/chat_time_format.h"
#include "util/plain_name.h"
#include "util/text_limit.h"
#include "views/chat/chat_style.h"
#include "views/common/avatar_view.h"
#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kivo::ChatSessionRow {

using namespace ChatStyle;

namespace {

// The two marks are drawn in every visible row: render each once per
// device pixel ratio.
const QPixmap& mark(const QString& name, const QColor& colour, qreal ratio) {
    // The key holds the name and the ratio but not the colour, so each mark is rendered once per
    // ratio, in the colour given on its first call.
    static QHash<QString, QPixmap> cache;
    const QString key = name + QLatin1Char('@') + QString::number(ratio);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, SymbolIcon::pixmap(name, kMarkSize, colour, ratio));
    return *it;
}

// Drawn inside the rounded clip that paint sets, so the grey square gets the avatar's corners; the
// person shape is sized from 0.42 of the square's width.
void paintPlaceholder(QPainter& painter, const QRectF& square) {
    painter.fillRect(square, kAvatarGrey);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.85f));
    painter.drawPath(avatarPersonPath(square.center(), 0.42 * square.width()));
}

} // namespace

std::optional<QString> badgeText(const std::optional<qint64>& unread) {
    // An absent, zero or negative count gives no badge. From kBadgeLimit up the text is always
    // "99+", so the capsule's width stays bounded; 7 gives "7".
    if (!unread || *unread < 1) return std::nullopt;
    if (*unread >= kBadgeLimit) return QStringLiteral("99+");
    return QString::number(*unread);
}

QString timeText(const std::optional<QString>& sendtime, const QDateTime& now) {
    const auto date = ChatTimeFormat::parseDate(sendtime);
    // An absent or unreadable send time gives an empty text, which layout measures as zero width,
    // leaving the name all the room.
    if (!date) return {};
    return ChatTimeFormat::showTime(*date, true, now);
}

const QFont& nameFont() {
    // Function-local statics: each font is built from the default QFont on the first call, and
    // later calls return that same object.
    static const QFont font = pixelFont(QFont(), kNameSize, QFont::DemiBold);
    return font;
}
const QFont& timeFont() {
    static const QFont font = pixelFont(QFont(), kTimeSize, QFont::Normal);
    return font;
}
const QFont& previewFont() {
    static const QFont font = pixelFont(QFont(), kPreviewSize, QFont::Normal);
    return font;
}
const QFont& badgeFont() {
    static const QFont font = pixelFont(QFont(), kBadgeTextSize, QFont::Bold);
    return font;
}

int height() {
    // Every session row has this one height: the avatar with the vertical padding above and below
    // it.
    return 2 * kRowPadV + kAvatarSize;
}

ChatSessionRowLayout layout(const SessionRow& row, int width, const QDateTime& now) {
    ChatSessionRowLayout out;
    out.width = width;
    // Recorded so a cached layout can be rebuilt once the date moves on, since the time text is
    // made against `now`.
    out.day = now.date();
    const ChatSession& session = row.session;
    // Only a flag of exactly 1 counts; 0 or any other value leaves the mark off.
    out.pinned = session.topflag == 1;
    out.muted = session.msgfreeflag == 1;
    out.badge = badgeText(session.notreadcount);
    // An unresolved or invalid URL leaves avatarUrl empty, which paint's caller treats as no
    // picture.
    if (const auto url = AppConfig::resolveResourceURL(session.avatar); url && url->isValid())
        out.avatarUrl = *url;

    const int rowHeight = height();
    // With the row height at 2 * kRowPadV + kAvatarSize, the centred avatar's top works out to
    // kRowPadV.
    out.avatar = QRect(kRowPadH, (rowHeight - kAvatarSize) / 2, kAvatarSize, kAvatarSize);
    if (out.badge) {
        const QFontMetrics metrics(badgeFont());
        // The capsule is at least as wide as it is tall, so a one-digit count gives a circle and
        // longer texts a pill.
        const int h = metrics.height() + 2 * kBadgePadV;
        const int w = std::max(h, metrics.horizontalAdvance(*out.badge) + 2 * kBadgePadH);
        // QRect::topRight() is one column inside the right edge, hence the +1. The badge grows
        // leftwards from a corner pushed kBadgeOffset right and up, so it overhangs the avatar's
        // top-right corner.
        const QPoint corner = out.avatar.topRight() + QPoint(1 + kBadgeOffset, -kBadgeOffset);
        out.badgeRect = QRect(corner.x() - w, corner.y(), w, h);
    }

    const QFontMetrics nameMetrics(nameFont());
    const QFontMetrics timeMetrics(timeFont());
    const QFontMetrics previewMetrics(previewFont());
    // right() is left + width - 1, so +1 is the first column past the avatar. available is clamped
    // at 0 so a very narrow row elides to nothing instead of measuring a negative width.
    const int left = out.avatar.right() + 1 + kRowSpacing;
    const int right = width - kRowPadH;
    const int available = std::max(0, right - left);

    // The two lines are one stack, centred in the row.
    const int ascent = std::max(nameMetrics.ascent(), timeMetrics.ascent());
    // The first line uses the larger ascent and descent of the name and time fonts so both share
    // one baseline; the second line is at least kMarkSize tall so the marks fit.
    const int line1 = ascent + std::max(nameMetrics.descent(), timeMetrics.descent());
    const int line2 = std::max(previewMetrics.height(), kMarkSize);
    const int top = (rowHeight - (line1 + kLineSpacing + line2)) / 2;

    out.time = timeText(session.sendtime, now);
    const int timeWidth = timeMetrics.horizontalAdvance(out.time);
    // The time is right-aligned: its start is `right` minus its advance, and an empty time sits at
    // `right` with no width.
    out.timeAt = QPoint(right - timeWidth, top + ascent);
    // The name gets what the time and both gaps leave. For example, with 200 available and a
    // 40-wide time it gets 200 - 40 - kNameTimeSpacing - kNameTimeGap, never below 0.
    const int nameRoom = std::max(0, available - timeWidth - kNameTimeSpacing - kNameTimeGap);
    out.name = nameMetrics.elidedText(oneLineName(textBeginning(row.displayName)), Qt::ElideRight,
                                      nameRoom);
    out.nameAt = QPoint(left, top + ascent);

    const int line2Top = top + line1 + kLineSpacing;
    int x = left;
    // The marks are centred vertically in the second line, which can be taller than a mark.
    const int markTop = line2Top + (line2 - kMarkSize) / 2;
    // The pin comes first, then the mute mark; each moves the preview's start by kMarkSize +
    // kMarkSpacing, so with both set the preview starts two such steps after `left`.
    if (out.pinned) {
        out.pinRect = QRect(x, markTop, kMarkSize, kMarkSize);
        x += kMarkSize + kMarkSpacing;
    }
    if (out.muted) {
        out.muteRect = QRect(x, markTop, kMarkSize, kMarkSize);
        x += kMarkSize + kMarkSpacing;
    }
    // The preview is the server's text (and a sender's nick): made safe the
    // same way as the name.
    out.preview = previewMetrics.elidedText(oneLineName(textBeginning(row.preview)), Qt::ElideRight,
                                            std::max(0, right - x));
    // The preview's baseline: its font height centred in the second line, plus its ascent.
    out.previewAt =
        QPoint(x, line2Top + (line2 - previewMetrics.height()) / 2 + previewMetrics.ascent());
    return out;
}

void paint(QPainter& painter, const ChatSessionRowLayout& layout, const QImage& avatar,
           qreal devicePixelRatio) {
    // The outer save and restore keep the hints, pen, brush and font set here from reaching the
    // caller's painter.
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    {
        // The inner save limits the rounded clip to the avatar. It is restored before the badge,
        // which overhangs the avatar and would otherwise be cut off.
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(QRectF(layout.avatar), kAvatarCorner, kAvatarCorner);
        painter.setClipPath(clip);
        if (!avatar.isNull()) {
            // Fill the square and cut off what falls outside it.
            const QSizeF size =
                avatar.size().scaled(layout.avatar.size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(QPointF(layout.avatar.center()) -
                                    QPointF(size.width() / 2 - 0.5, size.height() / 2 - 0.5),
                                size);
            painter.drawImage(target, avatar);
        } else {
            paintPlaceholder(painter, QRectF(layout.avatar));
        }
        painter.restore();
    }
    // The capsule's radius is half its height, which rounds both ends fully.
    if (layout.badge) {
        const QRectF capsule(layout.badgeRect);
        painter.setPen(Qt::NoPen);
        QColor red(Qt::red);
        red.setAlphaF(float(kBadgeOpacity));
        painter.setBrush(red);
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.setFont(badgeFont());
        painter.setPen(Qt::white);
        painter.drawText(capsule, Qt::AlignCenter, *layout.badge);
    }

    painter.setFont(nameFont());
    painter.setPen(Theme::text());
    // A QPoint given to drawText is the start of the baseline, which is what nameAt and timeAt
    // hold.
    painter.drawText(layout.nameAt, layout.name);
    painter.setFont(timeFont());
    painter.setPen(Theme::textTertiary());
    painter.drawText(layout.timeAt, layout.time);

    if (layout.pinned) {
        // The pin is tinted from the theme's primary colour at kPinOpacity; the mute mark uses the
        // tertiary text colour.
        QColor pin = Theme::primary();
        pin.setAlphaF(float(kPinOpacity));
        painter.drawPixmap(layout.pinRect.topLeft(),
                           mark(QStringLiteral("pin.fill"), pin, devicePixelRatio));
    }
    if (layout.muted)
        painter.drawPixmap(
            layout.muteRect.topLeft(),
            mark(QStringLiteral("bell.slash.fill"), Theme::textTertiary(), devicePixelRatio));
    painter.setFont(previewFont());
    painter.setPen(Theme::textSecondary());
    painter.drawText(layout.previewAt, layout.preview);
    painter.restore();
}

} // namespace kivo::ChatSessionRow
