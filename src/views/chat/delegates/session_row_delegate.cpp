/*
 * Paints the chat list's rows for a SessionSectionModel. sizeHint and paint ask the model for each
 * row's kind: folded rows are drawn here from two model roles, and session rows are painted by
 * ChatSessionRow::paint from a layout taken from layoutFor, with the painter moved to the row's
 * corner. Layouts are cached by session id and remade when the width or the clock's date differs.
 * dataChanged drops the changed rows' entries, and modelReset or a new clock empties the cache.
 * The keyboard cursor, when set, outlines its row after everything else is drawn.
 */
#include "views/chat/delegates/session_row_delegate.h"

#include "views/chat/chat_style.h"
#include "views/chat/session_section_model.h"
#include "views/common/keyboard_focus_ring.h"
#include "views/common/keyboard_row_cursor.h"
#include "views/common/row_avatar.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"

#include <QAbstractItemView>
#include <QCoroTask>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace kivo {

using namespace ChatStyle;

namespace {

// Unlike ChatSessionRow's fonts, this one is built anew on each call.
QFont foldedFont() {
    QFont font;
    font.setPixelSize(kFoldedTextSize);
    font.setWeight(QFont::Medium);
    return font;
}

// The key leaves out the size, so each name keeps the size of its first call; here each name is
// always asked for at a single size.
const QPixmap& foldedSymbol(const QString& name, int size, qreal ratio) {
    static QHash<QString, QPixmap> cache;
    const QString key = name + QLatin1Char('@') + QString::number(ratio);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, SymbolIcon::pixmap(name, size, Theme::textSecondary(), ratio));
    return *it;
}

} // namespace

SessionRowDelegate::SessionRowDelegate(SelectedChat selectedChat, SessionSectionModel& model,
                                       QAbstractItemView& view)
    : QStyledItemDelegate(&view)
    , m_selectedChat(std::move(selectedChat))
    , m_model(model)
    , m_view(&view)
    , m_clock([] { return QDateTime::currentDateTime(); }) {
    // Layouts are keyed by session id, so only a change or a reset drops them; a chat's row moving
    // without a data change keeps its layout.
    connect(&model, &QAbstractItemModel::dataChanged, this, &SessionRowDelegate::forget);
    connect(&model, &QAbstractItemModel::modelReset, this, [this] { m_layouts.clear(); });
}

void SessionRowDelegate::setClock(Clock clock) {
    m_clock = std::move(clock);
    // A new clock can give another date, so no cached layout is kept.
    m_layouts.clear();
}

int SessionRowDelegate::foldedRowHeight() {
    // The folded row's height comes from the taller of its text line and tray icon, plus the
    // vertical padding.
    return 2 * kFoldedPadV + std::max(QFontMetrics(foldedFont()).height(), kFoldedTraySize);
}

QSize SessionRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // Asked for every row whenever the list is laid out: straight from the
    // rows, without a look-up by role.
    const bool folded = m_model.kindAt(index.row()) == SessionSectionModel::RowKind::Folded;
    // The width is the view's; the height depends only on the row's kind, never on its content.
    return {option.rect.width(), folded ? foldedRowHeight() : ChatSessionRow::height()};
}

const ChatSessionRowLayout& SessionRowDelegate::layoutFor(const SessionRow& row, int width) const {
    const QDateTime now = m_clock();
    auto it = m_layouts.find(row.session.id);
    // A layout is reused only for the same width and day. A layout made at 23:59 is remade on the
    // first paint after midnight, so the time texts follow the new day.
    if (it == m_layouts.end() || it->width != width || it->day != now.date())
        it = m_layouts.insert(row.session.id, ChatSessionRow::layout(row, width, now));
    return *it;
}

void SessionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const QRect rect = option.rect;
    // A folded row takes its count and expanded state from the model's roles; the cursor ring
    // still goes over it before returning.
    if (m_model.kindAt(index.row()) == SessionSectionModel::RowKind::Folded) {
        paintFolded(*painter, rect, index.data(SessionSectionModel::FoldedCountRole).toInt(),
                    index.data(SessionSectionModel::FoldedExpandedRole).toBool());
        paintCursor(*painter, rect, index);
        return;
    }
    const SessionRow* row = m_model.sessionRowAt(index.row());
    // An index with no session row paints nothing, not even the cursor.
    if (!row) return;
    // The tint covers the whole option rect and is laid under the row's content; it shows only
    // when a selected-chat function is set and returns this row's id.
    if (m_selectedChat && m_selectedChat() == row->session.id) {
        QColor tint = Theme::primary();
        tint.setAlphaF(float(kSelectedOpacity));
        painter->fillRect(rect, tint);
    }
    // With no paint device the ratio falls back to 1.0.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const ChatSessionRowLayout& layout = layoutFor(*row, rect.width());
    painter->save();
    // The layout's coordinates are relative to the row's top-left corner, so the painter is moved
    // there first.
    painter->translate(rect.topLeft());
    ChatSessionRow::paint(*painter, layout, avatarFor(layout, ratio), ratio);
    painter->restore();
    paintCursor(*painter, rect, index);
}

void SessionRowDelegate::paintCursor(QPainter& painter, const QRect& rect,
                                     const QModelIndex& index) const {
    // No cursor, or a cursor that does not mark this index, draws nothing; otherwise the ring is
    // inset by kCursorInset on every side.
    if (!m_cursor || !m_cursor->marks(index)) return;
    KeyboardFocusRing::paint(
        painter, QRectF(rect).adjusted(kCursorInset, kCursorInset, -kCursorInset, -kCursorInset));
}

void SessionRowDelegate::paintFolded(QPainter& painter, const QRect& rect, int count,
                                     bool expanded) const {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Within the padded area the tray sits at the left edge, the chevron at the right and the
    // title between them, each vertically centred.
    const QRect inner = rect.adjusted(kFoldedPadH, kFoldedPadV, -kFoldedPadH, -kFoldedPadV);
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QPixmap& tray = foldedSymbol(QStringLiteral("tray.full"), kFoldedTraySize, ratio);
    painter.drawPixmap(inner.left(), inner.center().y() - kFoldedTraySize / 2, tray);
    const QPixmap& chevron =
        foldedSymbol(expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                     kFoldedChevronSize, ratio);
    // inner.right() + 1 is one past the last column, so the chevron ends flush with the right
    // padding.
    painter.drawPixmap(inner.right() + 1 - kFoldedChevronSize,
                       inner.center().y() - kFoldedChevronSize / 2, chevron);
    painter.setFont(foldedFont());
    painter.setPen(Theme::textSecondary());
    // The title's width is the padded width less both icons and the two gaps beside them.
    const QRect text(inner.left() + kFoldedTraySize + kFoldedSpacing, inner.top(),
                     inner.width() - kFoldedTraySize - kFoldedChevronSize - 2 * kFoldedSpacing,
                     inner.height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     SessionSectionModel::foldedTitle(count));
    painter.restore();
}

QImage SessionRowDelegate::avatarFor(const ChatSessionRowLayout& layout, qreal ratio) const {
    // The pixel size is the avatar size times the ratio, rounded up: an avatar of 44 at ratio 1.5
    // asks for 66.
    return rowAvatar(m_view, m_loading, layout.avatarUrl, int(std::ceil(kAvatarSize * ratio)));
}

void SessionRowDelegate::forget(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    // The range is inclusive; folded rows in it have no session row and are skipped.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        if (const SessionRow* session = m_model.sessionRowAt(row))
            m_layouts.remove(session->session.id);
}

} // namespace kivo
