// The message list's row geometry and its answers to changes of the model.
// Rows are measured lazily: a short list is measured whole; in a long one
// only the rows near the viewport are laid out, the others count with an
// estimated height that settles as they come into view, so a page of
// thousands of messages costs about what a screenful does.

#include "views/chat/message_list_view.h"

#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "services/store/lists/message_list_model.h"
#include "views/chat/message_list_actions.h"
#include "views/chat/message_list_style.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <utility>

namespace kivo {

namespace {

namespace L = MessageListStyle;

} // namespace

// --- Geometry -------------------------------------------------------------------

int MessageListView::rowWidth() const {
    return viewport()->width();
}

bool MessageListView::showsLoadEarlier() const {
    return m_store.conversation()->messages()->count() > L::kLoadEarlierThreshold;
}

QFont MessageListView::loadEarlierFont() const {
    QFont font = this->font();
    font.setPixelSize(L::kLoadEarlierTextSize);
    return font;
}

int MessageListView::loadEarlierHeight() const {
    return QFontMetrics(loadEarlierFont()).height() + 2 * L::kLoadEarlierPadV;
}

int MessageListView::headerHeight() const {
    return L::kPadV + (showsLoadEarlier() ? loadEarlierHeight() + L::kRowSpacing : 0);
}

QRect MessageListView::loadEarlierRect() const {
    if (!showsLoadEarlier()) return {};
    const QFontMetrics metrics(loadEarlierFont());
    const int w = metrics.horizontalAdvance(L::kLoadEarlierText);
    return QRect((rowWidth() - w) / 2, L::kPadV - verticalOffset(), w, loadEarlierHeight());
}

int MessageListView::rowHeight(int row) const {
    const auto layout = m_delegate->layoutFor(row, rowWidth());
    return layout ? layout->size.height() : 0;
}

void MessageListView::measureRow(int row) {
    m_positions.setMeasured(row, rowHeight(row));
}

void MessageListView::insertUnmeasured(int start, int count) {
    m_positions.insert(start, count, L::kEstimatedRowHeight);
    // A short list is measured whole: what it costs is bounded.
    if (m_positions.count() <= L::kMeasuredWholeRows)
        for (int row = start; row < start + count; ++row)
            measureRow(row);
}

void MessageListView::recomputeTops() {
    m_positions.layOut(headerHeight(), L::kRowSpacing, L::kPadV);
    m_showedLoadEarlier = showsLoadEarlier();
}

void MessageListView::remeasureAll() {
    remeasureKeeping(anchor());
}

void MessageListView::remeasureKeeping(const std::optional<Anchor>& kept) {
    // Style changes lay the view out while the constructor still runs.
    if (!m_delegate) return;
    closeSelectionEditor();
    const int count = m_store.conversation()->messages()->count();
    m_measuredWidth = rowWidth();
    // What was measured stands for its row until the row is measured again.
    m_positions.resetTo(count, L::kEstimatedRowHeight);
    if (count <= L::kMeasuredWholeRows)
        for (int row = 0; row < count; ++row)
            measureRow(row);
    recomputeTops();
    updateGeometries();
    restore(kept);
    settleNearViewport();
    viewport()->update();
    updateVisibleRows();
}

bool MessageListView::measureNearViewport() {
    if (m_positions.isEmpty()) return false;
    const int page = std::max(viewport()->height(), 1);
    const int offset = verticalOffset();
    // A screenful above and below what is shown, so that scrolling by a page
    // finds its rows measured.
    return m_positions.measureBetween(offset - page, offset + 2 * page,
                                      [this](int row) { return rowHeight(row); });
}

void MessageListView::settleNearViewport() {
    if (m_settling || !m_positions.isLaidOut()) return;
    m_settling = true;
    // Measuring can change what is shown (estimates were off); a few rounds
    // settle it, the first row shown keeping its place on screen.
    for (int round = 0; round < 4; ++round) {
        const auto kept = anchor();
        if (!measureNearViewport()) break;
        recomputeTops();
        updateGeometries();
        restore(kept);
    }
    m_settling = false;
}

void MessageListView::settleLater() {
    if (m_settlePending) return;
    m_settlePending = true;
    QTimer::singleShot(0, this, [this] {
        m_settlePending = false;
        settleNearViewport();
        viewport()->update();
        updateVisibleRows();
    });
}

int MessageListView::rowAtContentY(int y) const {
    return m_positions.rowAt(y);
}

std::optional<MessageListView::Anchor> MessageListView::anchor() const {
    if (m_positions.laidOutCount() == 0) return std::nullopt;
    Anchor a;
    a.atBottom = isAtBottom();
    const int offset = verticalOffset();
    const int row = std::min(rowAtContentY(offset), m_positions.laidOutCount() - 1);
    if (row >= m_store.conversation()->messages()->count()) return std::nullopt;
    a.rowId = m_store.conversation()->messages()->rowAt(row).rowId;
    a.delta = m_positions.top(row) - offset;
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
    const int rows = std::min(model->count(), m_positions.laidOutCount());
    // The row is usually where it was, or moved down by the rows just put in
    // front; only otherwise is the list searched.
    int found = -1;
    if (a->row >= 0 && a->row < rows && model->rowAt(a->row).rowId == a->rowId) found = a->row;
    for (int row = 0; found < 0 && row < rows; ++row)
        if (model->rowAt(row).rowId == a->rowId) found = row;
    if (found >= 0) verticalScrollBar()->setValue(m_positions.top(found) - a->delta);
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
    verticalScrollBar()->setRange(0, std::max(0, m_positions.contentHeight() - page));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

int MessageListView::verticalOffset() const {
    return verticalScrollBar()->value();
}

QSize MessageListView::viewportSizeHint() const {
    return QSize(rowWidth(), m_positions.contentHeight());
}

QRect MessageListView::visualRect(const QModelIndex& index) const {
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= m_positions.laidOutCount()) return {};
    return QRect(0, m_positions.top(row) - verticalOffset(), rowWidth(), m_positions.height(row));
}

QModelIndex MessageListView::indexAt(const QPoint& point) const {
    const int y = point.y() + verticalOffset();
    const int row = rowAtContentY(y);
    if (row >= m_positions.laidOutCount() || m_positions.top(row) > y) return {};
    if (point.x() < 0 || point.x() >= rowWidth()) return {};
    return m_store.conversation()->messages()->index(row);
}

void MessageListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= m_positions.laidOutCount()) return;
    // The row's own height counts, not its estimate.
    if (!m_positions.isMeasured(row)) {
        measureRow(row);
        recomputeTops();
        updateGeometries();
    }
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

void MessageListView::doItemsLayout() {
    // The base view lays out again after every insertion and removal; the
    // rows concerned were measured already, so only a new width or a lost
    // count measures every row again.
    if (m_delegate && m_positions.count() == m_store.conversation()->messages()->count() &&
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
    m_positions.clear();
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
    if (!parent.isValid() && start >= 0 && start <= m_positions.count()) {
        const int count = end - start + 1;
        insertUnmeasured(start, count);
        recomputeTops();
        updateGeometries();
        if (const auto kept = std::exchange(m_insertAnchor, std::nullopt)) {
            // The rows read before stay where they were on screen.
            m_scrollAnimation->stop();
            const int shifted = kept->row >= start ? kept->row + count : kept->row;
            restore(Anchor{kept->rowId, kept->delta, false, shifted});
            keptPosition = true;
        }
        settleNearViewport();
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
        if (start >= 0 && end < m_positions.count() && start <= end) {
            m_positions.erase(start, end);
        }
    }
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void MessageListView::onRowsRemoved() {
    if (m_positions.count() != m_store.conversation()->messages()->count()) {
        remeasureAll();
    } else {
        recomputeTops();
        updateGeometries();
        settleNearViewport();
        viewport()->update();
    }
    afterCountOrLastChange();
    updateVisibleRows();
}

void MessageListView::onLayoutAboutToBeChanged() {
    m_layoutAnchor = anchor();
}

void MessageListView::onLayoutChanged() {
    // The rows moved among each other (a page merged between them): their
    // cached layouts still answer where their inputs hold.
    remeasureKeeping(std::exchange(m_layoutAnchor, std::nullopt));
    afterCountOrLastChange();
}

void MessageListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                  const QList<int>& roles) {
    MessageListModel* model = m_store.conversation()->messages();
    if (topLeft.isValid() && bottomRight.isValid() && m_positions.count() == model->count()) {
        const auto kept = anchor();
        const bool whole = model->count() <= L::kMeasuredWholeRows;
        for (int row = topLeft.row(); row <= bottomRight.row() && row < model->count(); ++row) {
            const QString& id = model->rowAt(row).rowId;
            if (id == m_editorRowId) closeSelectionEditor();
            m_delegate->dropLayout(id);
            // Measured again now in a short list, else when it is near the
            // viewport; its old height stands until then.
            if (whole)
                measureRow(row);
            else
                m_positions.markStale(row);
        }
        recomputeTops();
        updateGeometries();
        restore(kept);
        settleNearViewport();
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
        // The newest rows measured may have moved the end.
        settleNearViewport();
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
    if (isVisible() && m_positions.laidOutCount() == model->count()) {
        const int offset = verticalOffset();
        const int bottom = offset + viewport()->height();
        for (int row = rowAtContentY(offset); row < model->count() && m_positions.top(row) < bottom;
             ++row) {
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

} // namespace kivo
