/*
 * Paints the conversation's messages as a custom list view over the store's message model, keeping
 * each row's top and height in m_positions so rows can be painted, hit and scrolled without Qt's
 * own layout. The constructor ties the model's row and layout signals to handlers that keep those
 * positions current, and ties store signals that change every row's layout to a full remeasure.
 * Painting draws the optional load-earlier button, then each row in the dirty area through the
 * bubble delegate, then the keyboard focus ring. Actions go through a MessageListActions child,
 * and opening a profile waits on a single-shot timer.
 */
#include "views/chat/message_list_view.h"

#include "services/store/account_store.h"
#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "services/store/lists/message_list_model.h"
#include "views/chat/bubbles/bubble_style.h"
#include "views/chat/message_list_actions.h"
#include "views/chat/message_list_style.h"
#include "views/common/keyboard_focus_ring.h"
#include "views/common/keyboard_row_cursor.h"
#include "views/common/theme.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>
#include <utility>

namespace kivo {

namespace {

namespace L = MessageListStyle;

} // namespace

MessageListView::MessageListView(AppState& store, MessagePaneState& pane, PaneSheetOpener& sheets,
                                 VoicePlayer& player, FileRevealer& revealer, QWidget* parent)
    : PaintedListView(parent)
    , m_store(store)
    , m_paintContext(*store.account(), *store.conversation()) {
    setObjectName(QStringLiteral("messageList"));
    setAccessibleName(QStringLiteral("消息列表"));
    setFrameShape(QFrame::NoFrame);
    // Qt's selection is off; selected messages are kept in the conversation store's
    // selectedMessageMids.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Per-pixel scrolling suits rows of very different heights.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // With no fill and a transparent style sheet, the parent's background shows through.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_cursor = new KeyboardRowCursor(*this);

    m_delegate =
        new MessageBubbleDelegate(*store.conversation()->messages(), m_paintContext, player, this);
    m_delegate->setBaseFont(font());
    m_actions = new MessageListActions(store, pane, sheets, player, revealer, this);
    setItemDelegate(m_delegate);
    setModel(store.conversation()->messages());

    MessageListModel* model = store.conversation()->messages();
    connect(
        model, &QAbstractItemModel::rowsAboutToBeInserted, this,
        [this](const QModelIndex&, int start, int end) { onRowsAboutToBeInserted(start, end); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { onRowsRemoved(); });
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this] { onLayoutAboutToBeChanged(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { onLayoutChanged(); });
    // A newly arrived avatar only repaints; it does not trigger a remeasure.
    connect(m_delegate, &MessageBubbleDelegate::avatarArrived, viewport(),
            qOverload<>(&QWidget::update));

    // Inputs of every row's layout.
    connect(store.account(), &AccountStore::currentUserChanged, this, [this] { remeasureAll(); });
    connect(store.conversation(), &ConversationStore::selectedSessionIDChanged, this,
            [this] { remeasureAll(); });
    connect(store.conversation(), &ConversationStore::multiSelectModeChanged, this,
            [this] { remeasureAll(); });
    connect(store.conversation(), &ConversationStore::translationsChanged, this,
            [this] { remeasureAll(); });
    // A change to the selected mids only repaints, unlike a change of multi-select mode, which
    // remeasures.
    connect(store.conversation(), &ConversationStore::selectedMessageMidsChanged, viewport(),
            qOverload<>(&QWidget::update));

    m_profileTimer.setSingleShot(true);
    // The profile opens one double-click interval after the timer starts.
    m_profileTimer.setInterval(QApplication::doubleClickInterval());
    connect(&m_profileTimer, &QTimer::timeout, this, [this] {
        // The exchange clears the pending message, so each start of the timer opens at most one
        // profile, and none if it was cleared first.
        if (auto message = std::exchange(m_profileMessage, std::nullopt))
            m_actions->openProfile(*message);
    });

    m_scrollAnimation = new QVariantAnimation(this);
    m_scrollAnimation->setDuration(L::kScrollAnimationMs);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // The animation runs a progress fraction from 0 to 1 over kScrollAnimationMs with OutCubic
    // easing.
    m_scrollAnimation->setStartValue(0.0);
    m_scrollAnimation->setEndValue(1.0);
    // The user's own scrolling wins over a scroll still under way.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, m_scrollAnimation,
            &QVariantAnimation::stop);

    // Rows are measured first, then the count and last row id are recorded as the baseline for
    // later model changes.
    remeasureAll();
    m_lastCount = model->count();
    m_lastRowId = model->isEmpty() ? QString() : model->rowAt(model->count() - 1).rowId;
    if (m_lastCount > 0) scheduleScrollToBottom(false);
}

MessageListView::~MessageListView() = default;

void MessageListView::setPictureLoader(RemotePictureLoader* loader) {
    m_delegate->setPictureLoader(loader);
    viewport()->update();
}

void MessageListView::repaintRowKey(qint64 rowKey) {
    MessageListModel* model = m_store.conversation()->messages();
    const int offset = verticalOffset();
    QList<int> rows;
    // Only rows from the top of the viewport down to its bottom are checked; rows off screen with
    // that key are not remeasured here.
    for (int row = rowAtContentY(offset);
         row < model->count() && m_positions.top(row) < offset + viewport()->height(); ++row)
        if (MessageBubbleDelegate::rowKeyOf(model->rowAt(row).rowId) == rowKey) rows.append(row);
    // A picture that arrives (or fails) can change its row's shape: measure
    // the row again, as for a change of its data.
    for (int row : rows)
        dataChanged(model->index(row), model->index(row), {});
}

// --- Painting and scrolling ----------------------------------------------------------

void MessageListView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect area = event->rect();
    // The button is painted before the rows.
    if (showsLoadEarlier()) {
        const QRect button = loadEarlierRect();
        if (button.intersects(area)) {
            painter.setFont(loadEarlierFont());
            painter.setPen(Theme::primary());
            painter.drawText(button, Qt::AlignCenter, L::kLoadEarlierText);
        }
    }
    MessageListModel* model = m_store.conversation()->messages();
    // When the laid-out count does not match the model, the positions are stale and no rows are
    // painted this time.
    if (m_positions.laidOutCount() != model->count()) return;
    const int offset = verticalOffset();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Painting starts at the row under the dirty area's top and stops once a row's top, in
    // viewport coordinates, passes the area's bottom.
    for (int row = rowAtContentY(offset + area.top());
         row < model->count() && m_positions.top(row) - offset <= area.bottom(); ++row) {
        // A row still counted with its estimate is measured right after.
        if (!m_positions.isMeasured(row)) settleLater();
        // Content positions become viewport positions by subtracting the scroll offset: a top of
        // 500 at offset 320 paints at y 180.
        option.rect = QRect(0, m_positions.top(row) - offset, rowWidth(), m_positions.height(row));
        m_delegate->paint(&painter, option, model->index(row));
    }
    if (m_cursor->marks(currentIndex())) {
        // The ring lies kCursorOutset pixels outside the bubble on every side, so a 100×40 rect
        // becomes 106×46.
        const QRect mark =
            cursorRect(currentIndex())
                .adjusted(-L::kCursorOutset, -L::kCursorOutset, L::kCursorOutset, L::kCursorOutset);
        if (mark.intersects(area)) KeyboardFocusRing::paint(painter, QRectF(mark));
    }
}

void MessageListView::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    // A new row width can change every row's wrapping, so all rows are remeasured; at the same
    // width only the rows near the viewport are settled.
    if (rowWidth() != m_measuredWidth) {
        remeasureAll();
    } else {
        settleNearViewport();
        updateVisibleRows();
    }
}

void MessageListView::showEvent(QShowEvent* event) {
    QListView::showEvent(event);
    // The width may have changed while the view was hidden.
    if (rowWidth() != m_measuredWidth) remeasureAll();
    updateVisibleRows();
}

void MessageListView::hideEvent(QHideEvent* event) {
    QListView::hideEvent(event);
    // A hidden list has no visible messages.
    m_visibleIds.clear();
}

void MessageListView::scrollContentsBy(int dx, int dy) {
    // Child widgets (the selection editor) move with the rows.
    viewport()->scroll(dx, dy);
    // A repaint is needed when scrolling shows or hides the load-earlier button.
    if (showsLoadEarlier() != m_showedLoadEarlier) viewport()->update();
    // Rows scrolled into view are measured now.
    if (!m_settling) {
        settleNearViewport();
        viewport()->update();
    }
    // The visible set is updated on every scroll, including scrolls made during settling.
    updateVisibleRows();
}

} // namespace kivo
