#pragma once

// Paints the conversation's message rows: a system line, or the avatar beside
// the column of nick, quote, bubble, translation, receipt and time. Each
// row's layout is computed once per message and width and kept by row id
// until the row changes; measuring, painting and hit-testing read that
// layout. Bodies other than text come from the body registry.

#include "views/chat/bubbles/bubble_layout.h"
#include "views/chat/bubbles/message_list_context.h"

#include <QCoroTask>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QUrl>

#include <memory>

namespace kivo {

class MessageListModel;
class VoicePlayer;
class RemotePictureLoader;

// The part of a row a point falls on.
enum class BubblePart {
    None,
    CheckMark,
    Avatar,    // the other person's avatar (the own avatar takes no clicks)
    ReadCount, // the group read count
    Body,      // a painted body; see the hit's action
    Text,      // the selectable text body
    Bubble,    // elsewhere on the bubble frame
};

struct BubbleHit {
    BubblePart part = BubblePart::None;
    BodyAction action; // for Body
    QRect rect;        // the part's rectangle in row coordinates
};

class MessageBubbleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `model` and `context` must outlive the delegate.
    MessageBubbleDelegate(MessageListModel& model, const MessageListContext& context,
                          VoicePlayer& player, QObject* parent = nullptr);

    // The row's layout at a row width: the cached one while its inputs hold.
    std::shared_ptr<const BubbleLayout> layoutFor(int row, int width) const;
    // Forget one row's layout (it changed) or all of them.
    void dropLayout(const QString& rowId);
    void dropAll();
    int cachedLayoutCount() const { return int(m_cache.size()); }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    BubbleHit hitTest(int row, int width, const QPoint& inRow) const;
    BodyContext bodyContext(int row) const;

    void setBaseFont(const QFont& font);
    const QFont& baseFont() const { return m_font; }
    void setPictureLoader(RemotePictureLoader* loader) { m_pictures = loader; }

    // The key a body's context carries for the row with this id.
    static qint64 rowKeyOf(const QString& rowId);

Q_SIGNALS:
    // An avatar finished loading: rows showing it need painting again.
    void avatarArrived();

private:
    BubbleInputs inputsFor(int row, int width) const;
    void paintAvatar(QPainter* painter, const QRect& square, const std::optional<QUrl>& url) const;
    void paintSymbol(QPainter* painter, const QRect& square, const QString& name,
                     const QColor& colour) const;
    std::optional<QUrl> myAvatar() const;
    static QCoro::Task<> loadAvatar(QPointer<MessageBubbleDelegate> self, QUrl url, int side);

    const MessageListContext& m_context;
    VoicePlayer& m_player;
    MessageListModel* m_model;
    RemotePictureLoader* m_pictures = nullptr;
    QFont m_font;
    mutable QHash<QString, std::shared_ptr<const BubbleLayout>> m_cache;
    mutable QSet<QUrl> m_avatarLoads;          // asked for, not yet in memory
    mutable QSet<QUrl> m_avatarFailed;         // gave no image: placeholder, no retry
    mutable QHash<QString, QPixmap> m_symbols; // tinted symbols by name, size and colour
};

} // namespace kivo
