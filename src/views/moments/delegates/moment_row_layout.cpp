/*
 * Computes a MomentRowLayout from a moment, a width and a MomentRowContext. make walks down the
 * card with a running y, placing the avatar, nick, text, photo grid, video, action row and, when
 * comments show, each comment line and the editor's room; it then fixes the total size. Text goes
 * through layOut with QTextLayout, under line and character caps that bound the cost of very long
 * content. Comment runs that surely fit one line skip layout here; MomentCommentLine::run lays
 * them out when first drawn. hitTest answers points from the same rectangles.
 */
#include "views/moments/delegates/moment_row_layout.h"

#include "config/app_config.h"
#include "config/emoji_catalog.h"
#include "views/common/theme.h"
#include "views/moments/moments_style.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace kivo {

namespace {

namespace S = MomentsStyle;

// A comment's run is laid out on at most this many lines: a hostile
// comment costs no more than a screenful.
constexpr int kCommentMaxLines = 40;
// The longest comment text laid out; the rest would fall past the lines.
constexpr qsizetype kCommentMaxChars = 4000;
// A moment's text is laid out on at most this many lines, from at most
// this many characters.
constexpr int kTextMaxLines = 400;
constexpr qsizetype kTextMaxChars = 40000;

// Copies the context font with a pixel size and weight, so every part keeps the same family.
QFont sized(QFont font, int pixelSize, QFont::Weight weight = QFont::Normal) {
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Lays `layout` out within `width`; gives its height and widest line.
QSize layOut(QTextLayout& layout, int width, int maxLines) {
    // Wraps at word boundaries and breaks anywhere when a word is too long, so an unbroken string
    // still fits the width. Lines stack from y 0 until the text runs out or maxLines is reached;
    // text past the last line is not shown. Sizes round up, so two lines of 17.4 give a height of
    // 35.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    qreal height = 0;
    qreal widest = 0;
    int lines = 0;
    layout.beginLayout();
    while (lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width is clamped to at least 1 pixel, even for a zero or negative width.
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
        ++lines;
    }
    layout.endLayout();
    return QSize(int(std::ceil(widest)), int(std::ceil(height)));
}

// Sets both font and colour for one range of a comment run.
QTextCharFormat formatOf(const QFont& font, const QColor& colour) {
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(colour);
    return format;
}

// The width of an action button: its symbol, the gap, its text and the
// padding on both sides.
int actionWidth(const QFontMetrics& metrics, const QString& text) {
    // With empty text the gap is dropped, so delete's width is the symbol plus the two paddings.
    const int label = S::kActionSymbolSize +
                      (text.isEmpty() ? 0 : S::kActionSpacing + metrics.horizontalAdvance(text));
    return label + 2 * S::kActionPadH;
}

} // namespace

// Lays the run out on first call at runRect's width, with the same font and formats that make used
// to measure it. The result is kept in the mutable cache so later calls reuse it. make fills
// laidOut already for runs it had to measure.
const QTextLayout& MomentCommentLine::run() const {
    if (!laidOut) {
        laidOut = std::make_shared<QTextLayout>(runText, font);
        laidOut->setFormats(formats);
        layOut(*laidOut, runRect.width(), kCommentMaxLines);
    }
    return *laidOut;
}

// Cuts the text to kCommentMaxChars before replacing emoji codes. The format ranges in make depend
// on this exact order and on these part lengths.
QString momentCommentRunText(const MomentComment& comment) {
    QString run = comment.nick.value_or(QStringLiteral("用户"));
    if (comment.replyNick && !comment.replyNick->isEmpty())
        run += QStringLiteral(" 回复 ") + *comment.replyNick;
    run += QStringLiteral("：");
    run += emojiReplaced(comment.text.value_or(QString()).left(kCommentMaxChars));
    return run;
}

// Each section adds kColumnSpacing before itself only when present, so a card without text or
// media has its action row right under the nick.
MomentRowLayout MomentRowLayout::make(const MomentItem& item, int width,
                                      const MomentRowContext& context) {
    MomentRowLayout l;
    l.id = item.id;
    const int pad = S::kCardPadding;
    l.avatar = QRect(pad, pad, S::kAvatarSize, S::kAvatarSize);
    l.avatarUrl = AppConfig::resolveResourceURL(item.avatar);
    const int x = pad + S::kAvatarSize + S::kCardSpacing;
    // The column starts right of the avatar and is at least 60 pixels wide, however narrow the
    // row.
    const int columnWidth = std::max(60, width - x - pad);
    int y = pad;

    // Nick: only a missing one reads "用户".
    l.nickFont = sized(context.font, S::kNickSize, QFont::DemiBold);
    const QFontMetrics nickMetrics(l.nickFont);
    // The nick is elided on the right to stay on one line within the column.
    l.nickText = nickMetrics.elidedText(item.nick.value_or(QStringLiteral("用户")), Qt::ElideRight,
                                        columnWidth);
    l.nick = QRect(x, y, columnWidth, nickMetrics.height());
    // QRect::bottom is top+height−1, so the +1 puts the next y just past the nick.
    y = l.nick.bottom() + 1;

    // Missing or empty content leaves text null and textRect empty, and hitTest skips an empty
    // rectangle.
    if (item.content && !item.content->isEmpty()) {
        y += S::kColumnSpacing;
        l.text = std::make_shared<QTextLayout>(emojiReplaced(item.content->left(kTextMaxChars)),
                                               sized(context.font, S::kTextSize));
        const QSize size = layOut(*l.text, columnWidth, kTextMaxLines);
        l.textRect = QRect(x, y, std::max(1, size.width()), size.height());
        y += size.height();
    }

    // Up to kGridColumns cells per row share the column width minus the gaps. For example, a
    // 300-wide column with gaps of 6 gives three photos cells (300−12)/3 = 96 wide.
    const QList<QUrl> photos = item.imageURLs();
    if (!photos.isEmpty()) {
        y += S::kColumnSpacing;
        const int count = int(photos.size());
        const int columns = std::min(count, S::kGridColumns);
        const int cellWidth = (columnWidth - (columns - 1) * S::kGridSpacing) / columns;
        // A lone photo uses kSinglePhotoHeight; any larger count uses kPhotoHeight.
        const int cellHeight = count == 1 ? S::kSinglePhotoHeight : S::kPhotoHeight;
        for (int i = 0; i < count; ++i) {
            const int row = i / columns;
            const int column = i % columns;
            l.photos.append({photos.at(i), QRect(x + column * (cellWidth + S::kGridSpacing),
                                                 y + row * (cellHeight + S::kGridSpacing),
                                                 cellWidth, cellHeight)});
        }
        // Rows round up: 4 photos in 3 columns take 2 rows, adding two cell heights and one gap.
        const int rows = (count + columns - 1) / columns;
        y += rows * cellHeight + (rows - 1) * S::kGridSpacing;
    }

    // The video takes the whole column width. A missing cover URL makes painting show only the
    // dark fill.
    if (item.resolvedVideoURL()) {
        y += S::kColumnSpacing;
        l.video = QRect(x, y, columnWidth, S::kVideoHeight);
        l.coverUrl = AppConfig::resolveResourceURL(item.coverURL);
        y += S::kVideoHeight;
    }

    // The action row: time on the left; delete, like and comment on the right.
    y += S::kColumnSpacing;
    l.timeFont = sized(context.font, S::kTimeSize);
    l.actionFont = sized(context.font, S::kActionTextSize);
    const QFontMetrics actionMetrics(l.actionFont);
    // The row is as tall as the time text or a padded button, whichever is taller.
    const int rowHeight =
        std::max(QFontMetrics(l.timeFont).height(),
                 std::max(actionMetrics.height(), S::kActionSymbolSize) + 2 * S::kActionPadV);
    l.liked = item.liked;
    // A negative like count shows as 0.
    l.likeText = QString::number(std::max<qint64>(0, item.likeCount));
    l.commentText = QString::number(item.commentCount);
    // Buttons are placed right to left from the column's right edge: comment, like, then delete
    // when shown, each kActionGap apart. right ends at the left edge of the last one placed, minus
    // the gap.
    int right = x + columnWidth;
    const int commentWidth = actionWidth(actionMetrics, l.commentText);
    l.commentButton = QRect(right - commentWidth, y, commentWidth, rowHeight);
    right = l.commentButton.left() - S::kActionGap;
    const int likeWidth = actionWidth(actionMetrics, l.likeText);
    l.likeButton = QRect(right - likeWidth, y, likeWidth, rowHeight);
    right = l.likeButton.left() - S::kActionGap;
    // Delete appears only when both user ids are known and equal.
    if (item.uid && context.currentUid && *item.uid == *context.currentUid) {
        const int deleteWidth = actionWidth(actionMetrics, QString());
        l.deleteButton = QRect(right - deleteWidth, y, deleteWidth, rowHeight);
        right = l.deleteButton.left() - S::kActionGap;
    }
    // The time gets whatever room is left between x and the buttons, elided to fit; a crowded row
    // can leave it zero wide.
    l.timeText = QFontMetrics(l.timeFont)
                     .elidedText(item.createTime.value_or(QString()), Qt::ElideRight,
                                 std::max(0, right - x));
    l.time = QRect(x, y, std::max(0, right - x), rowHeight);
    y += rowHeight;

    l.showComments = context.showComments;
    // An open section holds the note when there are no comments, or else the box of comment lines.
    // The editor's room follows when the context gives it a height.
    if (context.showComments) {
        y += S::kColumnSpacing;
        l.noteFont = sized(context.font, S::kCommentTextSize);
        l.replyFont = sized(context.font, S::kReplyButtonSize);
        if (item.comments.isEmpty()) {
            l.emptyNote = QRect(x, y, columnWidth, QFontMetrics(l.noteFont).height());
            y += l.emptyNote.height();
        } else {
            const QFontMetrics replyMetrics(l.replyFont);
            const int replyWidth = replyMetrics.horizontalAdvance(QStringLiteral("回复"));
            const int inner = columnWidth - 2 * S::kCommentInset;
            // Each run leaves room on its right for the reply button and kReplyMinGap, but never
            // goes below 20 pixels.
            const int runWidth = std::max(20, inner - S::kReplyMinGap - replyWidth);
            const QFont regular = sized(context.font, S::kCommentTextSize);
            const QFont bold = sized(context.font, S::kCommentTextSize, QFont::DemiBold);
            const QFontMetrics boldMetrics(bold);
            int cy = y + S::kCommentInset;
            const int left = x + S::kCommentInset;
            l.comments.reserve(item.comments.size());
            // Format ranges follow momentCommentRunText's order: a bold nick, the regular joiner
            // and a bold reply nick when there is one, then the one-character colon. The comment
            // text after them keeps the layout's regular font.
            for (qsizetype i = 0; i < item.comments.size(); ++i) {
                const MomentComment& comment = item.comments.at(i);
                if (i > 0) cy += S::kCommentSpacing;
                MomentCommentLine line;
                // This nick uses the same fallback as the run text, so its length matches the
                // first range.
                const QString nick = comment.nick.value_or(QStringLiteral("用户"));
                line.runText = momentCommentRunText(comment);
                line.font = regular;
                int at = 0;
                line.formats.append({at, int(nick.size()), formatOf(bold, Theme::primaryDark())});
                at += int(nick.size());
                if (comment.replyNick && !comment.replyNick->isEmpty()) {
                    // The joiner's 4 characters are a space, the two characters of 回复 and a space.
                    const int joiner = 4; // " 回复 "
                    line.formats.append({at, joiner, formatOf(regular, Theme::textSecondary())});
                    at += joiner;
                    const int length = int(comment.replyNick->size());
                    line.formats.append({at, length, formatOf(bold, Theme::primaryDark())});
                    at += length;
                }
                line.formats.append({at, 1, formatOf(regular, Theme::primaryDark())});
                int runHeight = boldMetrics.height();
                int firstAscent = boldMetrics.ascent();
                // All of it in the bold face is at least as wide as the run:
                // when that fits, the run is one line and needs no layout now.
                const bool oneLine = !line.runText.contains(u'\n') &&
                                     boldMetrics.horizontalAdvance(line.runText) <= runWidth;
                // Runs with a newline, or too wide for one line, are laid out now because their
                // height places everything below. Their first line's ascent then sets the reply
                // button.
                if (!oneLine) {
                    line.laidOut = std::make_shared<QTextLayout>(line.runText, regular);
                    line.laidOut->setFormats(line.formats);
                    runHeight = layOut(*line.laidOut, runWidth, kCommentMaxLines).height();
                    if (line.laidOut->lineCount() > 0)
                        firstAscent = int(line.laidOut->lineAt(0).ascent());
                }
                // At least 1 pixel high, so the rectangle is never empty. The reply button's top
                // is cy plus the run's first ascent minus the reply font's ascent; for example,
                // ascents of 14 and 11 put it at cy+3.
                line.runRect = QRect(left, cy, runWidth, std::max(runHeight, 1));
                // The reply button sits on the run's first baseline.
                line.reply =
                    QRect(left + inner - replyWidth, cy + firstAscent - replyMetrics.ascent(),
                          replyWidth, replyMetrics.height());
                cy += line.runRect.height();
                // Only the first kCommentPictures pictures get cells, in one row under the run.
                const QList<QUrl> urls = comment.imageURLs();
                if (!urls.isEmpty()) {
                    cy += S::kCommentLineSpacing;
                    const int shown = std::min<int>(int(urls.size()), S::kCommentPictures);
                    for (int p = 0; p < shown; ++p)
                        line.pictures.append(
                            {urls.at(p),
                             QRect(left + p * (S::kCommentPictureSize + S::kGridSpacing), cy,
                                   S::kCommentPictureSize, S::kCommentPictureSize)});
                    cy += S::kCommentPictureSize;
                }
                l.comments.append(std::move(line));
            }
            cy += S::kCommentInset;
            // The box spans from the section's top to the last line's bottom, with kCommentInset
            // at both ends.
            l.commentsBox = QRect(x, y, columnWidth, cy - y);
            y = cy;
        }
        // editorHeight is the room kept under the comments for the comment box; zero keeps none.
        if (context.editorHeight > 0) {
            y += S::kSectionSpacing;
            l.editor = QRect(x, y, columnWidth, context.editorHeight);
            y += context.editorHeight;
        }
    }

    // The card is at least as tall as the avatar, plus padding, with the divider below it; size
    // covers both.
    const int bottom = std::max(l.avatar.bottom() + 1, y) + pad;
    l.divider = QRect(0, bottom, width, S::kDividerHeight);
    l.size = QSize(width, bottom + S::kDividerHeight);
    return l;
}

// Returns the first part whose non-empty rectangle holds the point, in this order: delete, like,
// comment, video, text, then reply buttons by index. take ignores everything once a part is found.
// The avatar, nick and photos are not parts, so points there give none.
MomentRowHit MomentRowLayout::hitTest(const QPoint& point) const {
    MomentRowHit hit;
    auto take = [&](MomentRowPart part, const QRect& rect, int comment = -1) {
        if (hit.part != MomentRowPart::none || rect.isEmpty() || !rect.contains(point)) return;
        hit.part = part;
        hit.rect = rect;
        hit.comment = comment;
    };
    take(MomentRowPart::deleteButton, deleteButton);
    take(MomentRowPart::likeButton, likeButton);
    take(MomentRowPart::commentButton, commentButton);
    take(MomentRowPart::video, video);
    take(MomentRowPart::text, textRect);
    for (int i = 0; i < comments.size() && hit.part == MomentRowPart::none; ++i)
        take(MomentRowPart::replyButton, comments.at(i).reply, i);
    return hit;
}

} // namespace kivo
