#include "views/chat/message_list_view.h"

#include "app/theme.h"
#include "services/store/account_store.h"
#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "services/store/lists/message_list_model.h"
#include "views/chat/bubbles/bubble_style.h"
#include "views/chat/message_list_actions.h"
#include "views/chat/message_list_style.h"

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

const QString kLoadEarlierText = QStringLiteral("加载更早消息");

QFont pixelFont(const QFont& base, int pixels) {
    QFont font = base;
    font.setPixelSize(pixels);
    return font;
}

} // namespace

MessageListView::MessageListView(AppState& store, MessagePaneState& pane, VoicePlayer& player,
                                 QWidget* parent)
    : QListView(parent)
    , m_store(store)
    , m_pane(pane) {
    setObjectName(QStringLiteral("messageList"));
    setAccessibleName(QStringLiteral("消息列表"));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));

    m_delegate = new MessageBubbleDelegate(store, player, this);
    m_delegate->setBaseFont(font());
    m_actions = new MessageListActions(store, pane, player, this);
    setItemDelegate(m_delegate);
    setModel(store.conversation()->messages());

    MessageListModel* model = store.conversation()->messages();
    connect(
        model, &QAbstractItemModel::rowsAboutToBeInserted, this,
        [this](const QModelIndex&, int start, int end) { onRowsAboutToBeInserted(start, end); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { onRowsRemoved(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] {
        m_delegate->dropAll();
        remeasureAll();
        afterCountOrLastChange();
    });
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
    connect(store.conversation(), &ConversationStore::selectedMessageMidsChanged, viewport(),
            qOverload<>(&QWidget::update));

    m_profileTimer.setSingleShot(true);
    m_profileTimer.setInterval(QApplication::doubleClickInterval());
    connect(&m_profileTimer, &QTimer::timeout, this, [this] {
        if (auto message = std::exchange(m_profileMessage, std::nullopt))
            m_actions->openProfile(*message);
    });

    m_scrollAnimation = new QVariantAnimation(this);
    m_scrollAnimation->setDuration(L::kScrollAnimationMs);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    m_scrollAnimation->setStartValue(0.0);
    m_scrollAnimation->setEndValue(1.0);
    // The user's own scrolling wins over a scroll still under way.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, m_scrollAnimation,
            &QVariantAnimation::stop);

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
    for (int row = rowAtContentY(offset);
         row < model->count() && m_tops[row] < offset + viewport()->height(); ++row)
        if (MessageBubbleDelegate::rowKeyOf(model->rowAt(row).rowId) == rowKey) rows.append(row);
    // A picture that arrives (or fails) can change its row's shape: measure
    // the row again, as for a change of its data.
    for (int row : rows)
        dataChanged(model->index(row), model->index(row), {});
}

// --- Geometry -------------------------------------------------------------------

int MessageListView::rowWidth() const {
    return viewport()->width();
}

bool MessageListView::showsLoadEarlier() const {
    return m_store.conversation()->messages()->count() > L::kLoadEarlierThreshold;
}

int MessageListView::loadEarlierHeight() const {
    return QFontMetrics(pixelFont(font(), L::kLoadEarlierTextSize)).height() +
           2 * L::kLoadEarlierPadV;
}

int MessageListView::headerHeight() const {
    return L::kPadV + (showsLoadEarlier() ? loadEarlierHeight() + L::kRowSpacing : 0);
}

QRect MessageListView::loadEarlierRect() const {
    if (!showsLoadEarlier()) return {};
    const QFontMetrics metrics(pixelFont(font(), L::kLoadEarlierTextSize));
    const int w = metrics.horizontalAdvance(kLoadEarlierText);
    return QRect((rowWidth() - w) / 2, L::kPadV - verticalOffset(), w, loadEarlierHeight());
}

int MessageListView::rowHeight(int row) const {
    const auto layout = m_delegate->layoutFor(row, rowWidth());
    return layout ? layout->size.height() : 0;
}

void MessageListView::recomputeTops() {
    const size_t n = m_heights.size();
    m_tops.resize(n);
    int y = headerHeight();
    for (size_t i = 0; i < n; ++i) {
        m_tops[i] = y;
        y += m_heights[i] + L::kRowSpacing;
    }
    m_contentHeight = (n > 0 ? y - L::kRowSpacing : y) + L::kPadV;
    m_showedLoadEarlier = showsLoadEarlier();
}

void MessageListView::remeasureAll() {
    // Style changes lay the view out while the constructor still runs.
    if (!m_delegate) return;
    const auto kept = anchor();
    closeSelectionEditor();
    const int count = m_store.conversation()->messages()->count();
    m_measuredWidth = rowWidth();
    m_heights.resize(count);
    for (int row = 0; row < count; ++row)
        m_heights[row] = rowHeight(row);
    recomputeTops();
    updateGeometries();
    restore(kept);
    viewport()->update();
    updateVisibleRows();
}

int MessageListView::rowAtContentY(int y) const {
    // The first row whose bottom lies below y.
    int lo = 0;
    int hi = int(m_tops.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (m_tops[mid] + m_heights[mid] <= y)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

std::optional<MessageListView::Anchor> MessageListView::anchor() const {
    if (m_tops.empty()) return std::nullopt;
    Anchor a;
    a.atBottom = isAtBottom();
    const int offset = verticalOffset();
    const int row = std::min(rowAtContentY(offset), int(m_tops.size()) - 1);
    if (row >= m_store.conversation()->messages()->count()) return std::nullopt;
    a.rowId = m_store.conversation()->messages()->rowAt(row).rowId;
    a.delta = m_tops[row] - offset;
    a.row = row;
    return a;
}

void MessageListView::restore(const std::optional<Anchor>& a) {
    if (!a) return;
    if (a->atBottom) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        return;
    }
    MessageListModel* model = m_store.conversation()->messages();
    const int rows = std::min(model->count(), int(m_tops.size()));
    // The row is usually where it was, or moved down by the rows just put in
    // front; only otherwise is the list searched.
    int found = -1;
    if (a->row >= 0 && a->row < rows && model->rowAt(a->row).rowId == a->rowId) found = a->row;
    for (int row = 0; found < 0 && row < rows; ++row)
        if (model->rowAt(row).rowId == a->rowId) found = row;
    if (found >= 0) verticalScrollBar()->setValue(m_tops[found] - a->delta);
}

bool MessageListView::isScrollAnimating() const {
    return m_scrollPending || m_scrollAnimation->state() == QAbstractAnimation::Running;
}

bool MessageListView::isAtBottom() const {
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

void MessageListView::updateGeometries() {
    const int page = viewport()->height();
    verticalScrollBar()->setSingleStep(24);
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setRange(0, std::max(0, m_contentHeight - page));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

int MessageListView::verticalOffset() const {
    return verticalScrollBar()->value();
}

QSize MessageListView::viewportSizeHint() const {
    return QSize(rowWidth(), m_contentHeight);
}

QRect MessageListView::visualRect(const QModelIndex& index) const {
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= int(m_tops.size())) return {};
    return QRect(0, m_tops[row] - verticalOffset(), rowWidth(), m_heights[row]);
}

QModelIndex MessageListView::indexAt(const QPoint& point) const {
    const int y = point.y() + verticalOffset();
    const int row = rowAtContentY(y);
    if (row >= int(m_tops.size()) || m_tops[row] > y) return {};
    if (point.x() < 0 || point.x() >= rowWidth()) return {};
    return m_store.conversation()->messages()->index(row);
}

void MessageListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    const QRect rect = visualRect(index);
    if (rect.isNull()) return;
    const int page = viewport()->height();
    int value = verticalOffset();
    const int top = rect.top() + value;
    switch (hint) {
    case PositionAtTop:
        value = top;
        break;
    case PositionAtBottom:
        value = top + rect.height() - page;
        break;
    case PositionAtCenter:
        value = top - (page - rect.height()) / 2;
        break;
    case EnsureVisible:
        if (rect.top() < 0)
            value = top;
        else if (rect.bottom() >= page)
            value = top + rect.height() - page;
        break;
    }
    verticalScrollBar()->setValue(value);
}

QModelIndex MessageListView::moveCursor(CursorAction, Qt::KeyboardModifiers) {
    return {};
}

void MessageListView::doItemsLayout() {
    // The base view lays out again after every insertion and removal; the
    // rows concerned were measured already, so only a new width or a lost
    // count measures every row again.
    if (m_delegate && int(m_heights.size()) == m_store.conversation()->messages()->count() &&
        rowWidth() == m_measuredWidth) {
        recomputeTops();
        updateGeometries();
    } else {
        remeasureAll();
    }
    QAbstractItemView::doItemsLayout();
}

void MessageListView::reset() {
    QAbstractItemView::reset();
    m_insertAnchor.reset();
    m_delegate->dropAll();
    m_heights.clear();
    remeasureAll();
    m_lastCount = m_store.conversation()->messages()->count();
    MessageListModel* model = m_store.conversation()->messages();
    m_lastRowId = model->isEmpty() ? QString() : model->rowAt(model->count() - 1).rowId;
    // A chat opened (or emptied): show its newest message, without animation.
    if (m_lastCount > 0) scheduleScrollToBottom(false);
}

// --- Model changes -----------------------------------------------------------------

void MessageListView::onRowsAboutToBeInserted(int start, int) {
    MessageListModel* model = m_store.conversation()->messages();
    // An older page in front of messages already read keeps the reading
    // position; anything else shows the newest message.
    m_insertAnchor.reset();
    if (start == 0 && model->hasConfirmedRows()) m_insertAnchor = anchor();
}

void MessageListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    bool keptPosition = false;
    if (!parent.isValid() && start >= 0 && start <= int(m_heights.size())) {
        const int count = end - start + 1;
        m_heights.insert(m_heights.begin() + start, size_t(count), 0);
        for (int row = start; row <= end; ++row)
            m_heights[row] = rowHeight(row);
        recomputeTops();
        updateGeometries();
        if (const auto kept = std::exchange(m_insertAnchor, std::nullopt)) {
            // The rows read before stay where they were on screen.
            m_scrollAnimation->stop();
            const int shifted = kept->row >= start ? kept->row + count : kept->row;
            restore(Anchor{kept->rowId, kept->delta, false, shifted});
            keptPosition = true;
        }
        viewport()->update();
    }
    QAbstractItemView::rowsInserted(parent, start, end);
    afterCountOrLastChange(keptPosition);
    updateVisibleRows();
}

void MessageListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    if (!parent.isValid()) {
        MessageListModel* model = m_store.conversation()->messages();
        for (int row = start; row <= end && row < model->count(); ++row) {
            const QString& id = model->rowAt(row).rowId;
            if (id == m_editorRowId) closeSelectionEditor();
            m_delegate->dropLayout(id);
            m_visibleIds.remove(id);
        }
        if (start >= 0 && end < int(m_heights.size()) && start <= end)
            m_heights.erase(m_heights.begin() + start, m_heights.begin() + end + 1);
    }
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void MessageListView::onRowsRemoved() {
    if (int(m_heights.size()) != m_store.conversation()->messages()->count()) {
        remeasureAll();
    } else {
        recomputeTops();
        updateGeometries();
        viewport()->update();
    }
    afterCountOrLastChange();
    updateVisibleRows();
}

void MessageListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                  const QList<int>& roles) {
    MessageListModel* model = m_store.conversation()->messages();
    if (topLeft.isValid() && bottomRight.isValid() && int(m_heights.size()) == model->count()) {
        const auto kept = anchor();
        for (int row = topLeft.row(); row <= bottomRight.row() && row < model->count(); ++row) {
            const QString& id = model->rowAt(row).rowId;
            if (id == m_editorRowId) closeSelectionEditor();
            m_delegate->dropLayout(id);
            m_heights[row] = rowHeight(row);
        }
        recomputeTops();
        updateGeometries();
        restore(kept);
        viewport()->update();
    }
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    afterCountOrLastChange();
    updateVisibleRows();
}

void MessageListView::afterCountOrLastChange(bool keptPosition) {
    MessageListModel* model = m_store.conversation()->messages();
    const int count = model->count();
    const QString lastId = count > 0 ? model->rowAt(count - 1).rowId : QString();
    const bool countChanged = count != m_lastCount;
    const bool lastChanged = lastId != m_lastRowId;
    const bool olderPage = keptPosition && !lastChanged;
    m_lastCount = count;
    m_lastRowId = lastId;
    if (count == 0 || olderPage) return;
    if (countChanged || lastChanged) scheduleScrollToBottom(true);
}

void MessageListView::scheduleScrollToBottom(bool animated) {
    m_scrollAnimated = m_scrollPending ? (m_scrollAnimated && animated) : animated;
    if (m_scrollPending) return;
    m_scrollPending = true;
    QTimer::singleShot(0, this, [this] {
        m_scrollPending = false;
        scrollToBottomNow(m_scrollAnimated);
    });
}

void MessageListView::scrollToBottomNow(bool animated) {
    if (m_store.conversation()->messages()->isEmpty()) return;
    QScrollBar* bar = verticalScrollBar();
    m_scrollAnimation->stop();
    m_scrollAnimation->disconnect(this);
    if (!animated || !isVisible() || bar->value() >= bar->maximum()) {
        bar->setValue(bar->maximum());
        return;
    }
    const int from = bar->value();
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this, from](const QVariant& v) {
                QScrollBar* b = verticalScrollBar();
                b->setValue(from + qRound((b->maximum() - from) * v.toReal()));
            });
    m_scrollAnimation->start();
}

void MessageListView::updateVisibleRows() {
    MessageListModel* model = m_store.conversation()->messages();
    QSet<QString> now;
    if (isVisible() && int(m_tops.size()) == model->count()) {
        const int offset = verticalOffset();
        const int bottom = offset + viewport()->height();
        for (int row = rowAtContentY(offset); row < model->count() && m_tops[row] < bottom; ++row) {
            const MessageRow& r = model->rowAt(row);
            now.insert(r.rowId);
            // Each time a row comes into view, not on each repaint.
            if (!m_visibleIds.contains(r.rowId) && !r.message.isSystem()) {
                m_actions->appearBurn(r.message);
                Q_EMIT rowAppeared(r.rowId);
            }
        }
    }
    m_visibleIds = std::move(now);
}

// --- Painting and scrolling ----------------------------------------------------------

void MessageListView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect area = event->rect();
    if (showsLoadEarlier()) {
        const QRect button = loadEarlierRect();
        if (button.intersects(area)) {
            painter.setFont(pixelFont(font(), L::kLoadEarlierTextSize));
            painter.setPen(Theme::primary());
            painter.drawText(button, Qt::AlignCenter, kLoadEarlierText);
        }
    }
    MessageListModel* model = m_store.conversation()->messages();
    if (int(m_tops.size()) != model->count()) return;
    const int offset = verticalOffset();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int row = rowAtContentY(offset + area.top());
         row < model->count() && m_tops[row] - offset <= area.bottom(); ++row) {
        option.rect = QRect(0, m_tops[row] - offset, rowWidth(), m_heights[row]);
        m_delegate->paint(&painter, option, model->index(row));
    }
}

void MessageListView::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    if (rowWidth() != m_measuredWidth)
        remeasureAll();
    else
        updateVisibleRows();
}

void MessageListView::showEvent(QShowEvent* event) {
    QListView::showEvent(event);
    if (rowWidth() != m_measuredWidth) remeasureAll();
    updateVisibleRows();
}

void MessageListView::hideEvent(QHideEvent* event) {
    QListView::hideEvent(event);
    m_visibleIds.clear();
}

void MessageListView::scrollContentsBy(int dx, int dy) {
    // Child widgets (the selection editor) move with the rows.
    viewport()->scroll(dx, dy);
    if (showsLoadEarlier() != m_showedLoadEarlier) viewport()->update();
    updateVisibleRows();
}

} // namespace kivo
