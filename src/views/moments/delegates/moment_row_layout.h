#pragma once

// Where every part of a moment card goes at one width: the avatar, nick,
// text, photo grid, video cover, action row and, while the comment section
// is open, the comments with their reply buttons and pictures and the room
// left for the comment box. Computed once per moment, width and section
// state; painting and hit-testing only read it.

#include "models/moments/moment_item.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QTextLayout>
#include <QUrl>

#include <memory>
#include <optional>

namespace kivo {

// What a card is laid out with beyond its moment.
struct MomentRowContext {
    std::optional<qint64> currentUid;
    bool showComments = false;
    int editorHeight = 0; // the comment box under the comments, while shown
    QFont font;           // the view's font, sized per part

    bool operator==(const MomentRowContext&) const = default;
};

// The interactive parts of a card.
enum class MomentRowPart {
    none,
    text,
    video,
    deleteButton,
    likeButton,
    commentButton,
    replyButton, // with the comment's index
};

struct MomentRowHit {
    MomentRowPart part = MomentRowPart::none;
    int comment = -1; // the comment of a reply button
    QRect rect;       // the part, in row coordinates
};

struct MomentPictureCell {
    std::optional<QUrl> url;
    QRect rect;
};

struct MomentCommentLine {
    // The run (nick, reply nick, colon and text), laid out when first drawn
    // unless measuring it needed that already: a run that fits on one line
    // is measured by its width alone.
    const QTextLayout& run() const;
    QRect runRect;
    QString runText;
    QList<QTextLayout::FormatRange> formats;
    QFont font;
    mutable std::shared_ptr<QTextLayout> laidOut;
    QRect reply;
    QList<MomentPictureCell> pictures; // the first three
};

struct MomentRowLayout {
    qint64 id = 0;
    QSize size; // the card and its divider
    QRect avatar;
    std::optional<QUrl> avatarUrl;
    QRect nick;
    QString nickText;
    QFont nickFont;
    std::shared_ptr<QTextLayout> text; // none without content
    QRect textRect;
    QList<MomentPictureCell> photos;
    QRect video; // empty without a video
    std::optional<QUrl> coverUrl;
    QRect time;
    QString timeText;
    QFont timeFont;
    QRect deleteButton; // empty when the moment is not the user's
    QRect likeButton;
    QString likeText;
    bool liked = false;
    QRect commentButton;
    QString commentText;
    QFont actionFont;
    bool showComments = false;
    QRect emptyNote; // "暂无评论，来说两句吧"
    QFont noteFont;
    QRect commentsBox;
    QList<MomentCommentLine> comments;
    QFont replyFont;
    QRect editor; // the comment box's place
    QRect divider;

    static MomentRowLayout make(const MomentItem& item, int width, const MomentRowContext& context);
    MomentRowHit hitTest(const QPoint& point) const;
};

// The text of a comment's run: the nick ("用户" when missing), " 回复 " and
// the reply nick when one is given and not empty, "：", then the text with
// its emoji codes shown as glyphs.
QString momentCommentRunText(const MomentComment& comment);

} // namespace kivo
