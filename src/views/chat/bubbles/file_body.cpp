/*
 * Lays out and paints a file message and turns a click into an open-file request. One layout pass,
 * layoutOf, works out the width, the wrapped name and the text height from the message and the
 * allowed width. sizeFor and paint both call it, so the reported size and the drawn picture come
 * from the same numbers. Paint centres both the symbol and the text block vertically in the padded
 * content area.
 */
#include "views/chat/bubbles/file_body.h"

#include "util/plain_name.h"
#include "views/chat/bubbles/body_paint.h"
#include "views/chat/bubbles/bubble_body_style.h"
#include "views/common/theme.h"

#include <QPainter>

namespace kivo {

namespace {

using namespace BubbleBodyStyle;

// Geometry and text shared by sizeFor and paint; contentWidth and contentHeight leave out the
// padding on every side.
struct Layout {
    int contentWidth = 0;
    QStringList name;
    std::optional<QString> size;
    int textHeight = 0;
    int contentHeight = 0;
};

QFont nameFont() {
    return BodyPaint::font(kFileNameSize, QFont::Medium);
}
QFont sizeFont() {
    return BodyPaint::font(kFileSizeTextSize);
}

Layout layoutOf(const ChatMessage& message, int maxWidth) {
    Layout layout;
    layout.contentWidth = kFileMaxContentWidth;
    // A maxWidth of zero or less means no limit, which keeps the full kFileMaxContentWidth.
    if (maxWidth > 0)
        layout.contentWidth = std::min(layout.contentWidth, maxWidth - 2 * kFilePadding);
    // Floor that keeps at least one pixel of text width beside the icon, even when maxWidth is
    // narrower than the padding plus the icon.
    layout.contentWidth = std::max(layout.contentWidth, kFileIconSize + kFileSpacing + 1);
    const int textWidth = layout.contentWidth - kFileIconSize - kFileSpacing;
    // The fallback name is applied twice: once when the message has no name, and again below when
    // the one-line form comes out empty.
    const QString name =
        oneLineName(message.fileName().value_or(QString::fromUtf16(FileBody::kNoName)));
    layout.name = BodyPaint::wrapped(name.isEmpty() ? QString::fromUtf16(FileBody::kNoName) : name,
                                     nameFont(), textWidth, kFileNameLines);
    // Text height is the wrapped line count times the name line height. For example, two lines at
    // 20 give 40, and a size text adds the spacing and one size line.
    layout.textHeight = int(layout.name.size()) * BodyPaint::lineHeight(nameFont());
    layout.size = message.fileSizeText();
    if (layout.size) layout.textHeight += kFileTextSpacing + BodyPaint::lineHeight(sizeFont());
    // Height never drops below the icon, so a one-line name still leaves room for the symbol.
    layout.contentHeight = std::max(kFileIconSize, layout.textHeight);
    return layout;
}

} // namespace

QSize FileBody::sizeFor(const ChatMessage& message, const BodyContext& context) const {
    const Layout layout = layoutOf(message, context.maxWidth);
    return {layout.contentWidth + 2 * kFilePadding, layout.contentHeight + 2 * kFilePadding};
}

void FileBody::paint(QPainter* painter, const QRect& rect, const ChatMessage& message,
                     const BodyContext& context) const {
    const Layout layout = layoutOf(message, context.maxWidth);
    const QColor fill = context.isMine ? Theme::bubbleMine() : Theme::bubbleOther();
    BodyPaint::fillRounded(painter, rect, kMediaRadius, fill);
    const QRect content = rect.adjusted(kFilePadding, kFilePadding, -kFilePadding, -kFilePadding);
    const qreal middle = content.top() + content.height() / 2.0;
    BodyPaint::drawSymbol(
        painter, QStringLiteral("doc.fill"),
        QRectF(content.left(), middle - kFileIconSize / 2.0, kFileIconSize, kFileIconSize),
        Theme::primary());
    const int textLeft = content.left() + kFileIconSize + kFileSpacing;
    // QRect::right() is one less than left plus width, hence the +1.
    const int textWidth = content.right() + 1 - textLeft;
    qreal y = middle - layout.textHeight / 2.0;
    BodyPaint::drawLines(painter, QPointF(textLeft, y), layout.name, nameFont(), Theme::text());
    // Moves past the name lines; the size line, when there is one, starts here.
    y += int(layout.name.size()) * BodyPaint::lineHeight(nameFont()) + kFileTextSpacing;
    if (layout.size) {
        BodyPaint::drawLines(painter, QPointF(textLeft, y),
                             {BodyPaint::elided(*layout.size, sizeFont(), textWidth)}, sizeFont(),
                             BodyPaint::secondaryText());
    }
}

BodyAction FileBody::actionAt(const QPoint& point, const QSize& size, const ChatMessage& message,
                              const BodyContext&) const {
    const auto url = message.fileURL();
    // A click outside the body, or on a message without a URL, does nothing.
    if (!QRect(QPoint(0, 0), size).contains(point) || !url) return {};
    BodyAction action;
    action.kind = BodyAction::Kind::OpenFile;
    action.url = *url;
    action.name = message.fileName().value_or(QString::fromUtf16(kOpenName));
    return action;
}

} // namespace kivo
