#pragma once

#include "views/chat/delegates/chat_session_row.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QUrl>

#include <functional>
#include <optional>

class QAbstractItemView;

namespace kivo {

class KeyboardRowCursor;
class SessionSectionModel;

// Paints the chat list's rows: a session row (ChatSessionRow) with the
// selection tint of the open chat, or the folded row; the row the keyboard
// is on is outlined. A row's layout is kept
// per chat and width until the chat's row changes; avatars come from the
// avatar cache, and a row whose picture arrives is repainted.
class SessionRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // The open chat, whose row is tinted.
    using SelectedChat = std::function<std::optional<qint64>()>;

    SessionRowDelegate(SelectedChat selectedChat, SessionSectionModel& model,
                       QAbstractItemView& view);

    // The clock the time texts are made against (the current time by default).
    void setClock(Clock clock);
    // Where the keyboard is in the list; it must outlive the delegate.
    void setKeyboardCursor(const KeyboardRowCursor* cursor) { m_cursor = cursor; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static int foldedRowHeight();
    // The layout a row is painted with; made once per chat and width.
    const ChatSessionRowLayout& layoutFor(const SessionRow& row, int width) const;
    int cachedLayouts() const { return int(m_layouts.size()); }

private:
    void paintCursor(QPainter& painter, const QRect& rect, const QModelIndex& index) const;
    void paintFolded(QPainter& painter, const QRect& rect, int count, bool expanded) const;
    QImage avatarFor(const ChatSessionRowLayout& layout, qreal ratio) const;
    void forget(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    SelectedChat m_selectedChat;
    SessionSectionModel& m_model;
    QPointer<QAbstractItemView> m_view;
    Clock m_clock;
    const KeyboardRowCursor* m_cursor = nullptr;
    mutable QHash<qint64, ChatSessionRowLayout> m_layouts;
    mutable QSet<QUrl> m_loading;
};

} // namespace kivo
