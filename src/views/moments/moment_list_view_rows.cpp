// The moments list's geometry: the banner on top, the cards with their
// measured (or, far from the viewport, estimated) heights, the footer; and
// its answers to changes of the store's list.

#include "views/moments/moment_list_view.h"

#include "services/store/app_state.h"
#include "services/store/feed_store.h"
#include "services/store/lists/moment_list_model.h"
#include "views/moments/delegates/moment_row_delegate.h"
#include "views/moments/moment_comment_box.h"
#include "views/moments/moments_cover_banner.h"
#include "views/moments/moments_style.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace kivo {

namespace {

namespace S = MomentsStyle;

// A feed up to this long is measured whole; a longer one near the viewport.
constexpr int kMeasuredWholeRows = 120;
// The height a card counts with until it is measured.
constexpr int kEstimatedRowHeight = 160;

} // namespace

// Cards span the viewport's width. m_measuredWidth is compared with this to decide when heights
// must be measured again.
int MomentListView::rowWidth() const {
    return viewport()->width();
}

int MomentListView::footerHeight() const {
    // The footer counts only while there is more to load or the feed has cards. An empty, finished
    // feed gets height 0, matching the visibility updateFooter sets.
    const bool shown = m_state.feeds()->momentsHasMore() || !m_model->isEmpty();
    return shown ? m_footer->sizeHint().height() : 0;
}

void MomentListView::updateFooter() {
    FeedStore* feeds = m_state.feeds();
    const bool more = feeds->momentsHasMore();
    const bool loading = feeds->momentsLoading();
    m_loadMore->setVisible(more);
    m_loadMore->setText(loading ? QStringLiteral("加载中…") : QStringLiteral("加载更多"));
    m_loadMore->setAccessibleName(m_loadMore->text());
    m_loadMore->setEnabled(!loading);
    m_endLabel->setVisible(!more && !m_model->isEmpty());
    m_footer->setVisible(more || !m_model->isEmpty());
    // Showing or hiding the footer changes its height, so tops, the scroll range and widget
    // placement follow in that order.
    recomputeTops();
    updateGeometries();
    placeWidgets();
}

void MomentListView::measureRow(int row) {
    const auto layout = m_delegate->layoutFor(row, rowWidth());
    // A row the delegate gives no layout for counts as height 0.
    m_positions.setMeasured(row, layout ? layout->size.height() : 0);
}

void MomentListView::recomputeTops() {
    // Card tops start below the banner, and the footer's height is added after the last card.
    m_positions.layOut(S::kBannerHeight, 0, footerHeight());
}

// Every row goes back to the 160 estimate. A feed of up to 120 cards is then measured whole, and a
// longer one only near the viewport through settleNearViewport. Example: 300 cards start at 300 ×
// 160 = 48000 pixels of estimated content.
void MomentListView::remeasureAll() {
    if (!m_delegate) return;
    // Closed first, because the rows it sits on are about to be measured again.
    closeSelectionEditor();
    const int count = m_model->count();
    m_measuredWidth = rowWidth();
    m_positions.resetTo(count, kEstimatedRowHeight);
    if (count <= kMeasuredWholeRows)
        for (int row = 0; row < count; ++row)
            measureRow(row);
    recomputeTops();
    updateGeometries();
    settleNearViewport();
    placeWidgets();
    viewport()->update();
}

bool MomentListView::measureNearViewport() {
    if (m_positions.isEmpty()) return false;
    // The window runs from one page above the offset to two pages below it. Example: page 600 at
    // offset 1200 gives 600..2400. The page is at least 1, so a zero-height viewport still has a
    // window.
    const int page = std::max(viewport()->height(), 1);
    const int offset = verticalOffset();
    return m_positions.measureBetween(offset - page, offset + 2 * page, [this](int row) {
        measureRow(row);
        return m_positions.height(row);
    });
}

// Measuring moves tops and the scroll range, which may bring other rows into the window. So up to
// 4 rounds run, stopping early when a round measures nothing. m_settling stops reentry from
// scrolls that updateGeometries causes.
void MomentListView::settleNearViewport() {
    if (m_settling || !m_positions.isLaidOut()) return;
    m_settling = true;
    for (int round = 0; round < 4; ++round) {
        if (!measureNearViewport()) break;
        recomputeTops();
        updateGeometries();
    }
    m_settling = false;
}

int MomentListView::rowAtContentY(int y) const {
    return m_positions.rowAt(y);
}

void MomentListView::placeWidgets() {
    const int offset = verticalOffset();
    const int width = rowWidth();
    // The banner scrolls with the content, as if it were row -1 of height kBannerHeight.
    m_banner->setGeometry(0, -offset, width, S::kBannerHeight);
    const int last = m_positions.laidOutCount() - 1;
    const int footerTop =
        last < 0 ? S::kBannerHeight : m_positions.top(last) + m_positions.height(last);
    m_footer->setGeometry(0, footerTop - offset, width, footerHeight());
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        MomentCommentBox* box = it->box;
        if (!box) continue;
        const int row = m_model->rowOf(it.key());
        // A comment box is hidden when its comments are closed or its moment is not a laid-out
        // row. It is also hidden when the row's layout has no editor rect.
        if (!it->showComments || row < 0 || row >= m_positions.laidOutCount()) {
            box->hide();
            continue;
        }
        const auto layout = m_delegate->layoutFor(row, width);
        if (!layout || layout->editor.isEmpty()) {
            box->hide();
            continue;
        }
        // The editor rect is relative to the card's top and is shifted into viewport coordinates.
        box->setGeometry(layout->editor.translated(0, m_positions.top(row) - offset));
        box->show();
    }
}

void MomentListView::updateGeometries() {
    const int page = viewport()->height();
    verticalScrollBar()->setSingleStep(24);
    verticalScrollBar()->setPageStep(page);
    // The range is content height minus one page, never negative. Example: 2000 of content on a
    // 600 page gives 0..1400. There is never horizontal scrolling.
    verticalScrollBar()->setRange(0, std::max(0, m_positions.contentHeight() - page));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

int MomentListView::verticalOffset() const {
    return verticalScrollBar()->value();
}

QRect MomentListView::visualRect(const QModelIndex& index) const {
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= m_positions.laidOutCount()) return {};
    // The rect is in viewport coordinates: the content top minus the scroll offset.
    return QRect(0, m_positions.top(row) - verticalOffset(), rowWidth(), m_positions.height(row));
}

QModelIndex MomentListView::indexAt(const QPoint& point) const {
    const int y = point.y() + verticalOffset();
    const int row = rowAtContentY(y);
    // rowAt may give a row for a y above its top, such as inside the banner. Checking the top
    // turns such points, and points past the last card, into no index.
    if (row >= m_positions.laidOutCount() || m_positions.top(row) > y) return {};
    if (point.x() < 0 || point.x() >= rowWidth()) return {};
    return m_model->index(row);
}

void MomentListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= m_positions.laidOutCount()) return;
    // The target is measured first, so the top and height used below are real and not the 160
    // estimate.
    if (!m_positions.isMeasured(row)) {
        measureRow(row);
        recomputeTops();
        updateGeometries();
    }
    const int page = viewport()->height();
    const int top = m_positions.top(row);
    const int height = m_positions.height(row);
    int value = verticalOffset();
    // EnsureVisible aligns the top when the card is above the page, and the bottom when it runs
    // below. A card taller than the page keeps its top at the top. Example: top 1000, height 200,
    // page 600 gives min(1000, 600) = 600. PositionAtCenter with the same numbers gives 1000 - 200
    // = 800.
    if (hint == PositionAtTop || (hint == EnsureVisible && top < value))
        value = top;
    else if (hint == PositionAtBottom || (hint == EnsureVisible && top + height > value + page))
        value = std::min(top, top + height - page);
    else if (hint == PositionAtCenter)
        value = top - (page - height) / 2;
    verticalScrollBar()->setValue(value);
}

void MomentListView::doItemsLayout() {
    // Rows mirror the model at the measured width, so only positions and widgets are refreshed.
    // Otherwise every height is measured again.
    if (m_delegate && m_positions.count() == m_model->count() && rowWidth() == m_measuredWidth) {
        recomputeTops();
        updateGeometries();
        placeWidgets();
    } else {
        remeasureAll();
    }
    QAbstractItemView::doItemsLayout();
}

void MomentListView::reset() {
    QAbstractItemView::reset();
    if (!m_delegate) return;
    // A new first page: a card whose moment stayed with the same identity
    // keeps its state; the others lose it.
    const QList<qint64> ids = m_rows.keys();
    for (qint64 id : ids) {
        const auto item = m_model->find(id);
        // A moment that is gone, or whose row key changed, loses its card state. Layouts and
        // positions are then rebuilt for all rows.
        if (!item || rowKey(*item) != m_rows.value(id).key) dropState(id);
    }
    m_delegate->dropAll();
    m_positions.clear();
    remeasureAll();
    updateFooter();
}

void MomentListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Only a width change rewraps cards and changes heights. A height-only resize just places the
    // widgets again.
    if (rowWidth() != m_measuredWidth) remeasureAll();
    placeWidgets();
}

void MomentListView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    closeSelectionEditor();
    // While settling, its own scrollbar changes land here; the guard stops settling from
    // restarting inside itself.
    if (!m_settling) {
        settleNearViewport();
        viewport()->update();
    }
    placeWidgets();
}

void MomentListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    // Only top-level rows inside the current positions are mirrored. New rows get the estimate and
    // are measured at once while the feed has at most 120 rows.
    if (!parent.isValid() && start >= 0 && start <= m_positions.count()) {
        const int count = end - start + 1;
        m_positions.insert(start, count, kEstimatedRowHeight);
        if (m_positions.count() <= kMeasuredWholeRows)
            for (int row = start; row <= end; ++row)
                measureRow(row);
        recomputeTops();
        updateGeometries();
        settleNearViewport();
    }
    QAbstractItemView::rowsInserted(parent, start, end);
    updateFooter();
    viewport()->update();
}

void MomentListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    if (!parent.isValid()) {
        // This runs before the model drops the rows, so their ids can still be read.
        for (int row = start; row <= end && row < m_model->count(); ++row) {
            const qint64 id = m_model->at(row).id;
            if (id == m_editorId) closeSelectionEditor();
            m_delegate->dropLayout(id);
            // A deleted moment's card goes with its state; a copy of it
            // further down keeps none either.
            dropState(id);
        }
        // The same range is erased from the positions so that they keep mirroring the model.
        if (start >= 0 && end < m_positions.count() && start <= end) {
            m_positions.erase(start, end);
        }
    }
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void MomentListView::onRowsRemoved() {
    // Counts that still differ mean the removal was not mirrored row for row. A full remeasure
    // brings them back in step.
    if (m_positions.count() != m_model->count()) {
        remeasureAll();
    } else {
        recomputeTops();
        updateGeometries();
        settleNearViewport();
    }
    updateFooter();
    viewport()->update();
}

void MomentListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                 const QList<int>& roles) {
    // This runs only while positions mirror the model row for row, so row numbers agree between
    // them.
    if (topLeft.isValid() && bottomRight.isValid() && m_positions.count() == m_model->count()) {
        const bool whole = m_model->count() <= kMeasuredWholeRows;
        for (int row = topLeft.row(); row <= bottomRight.row() && row < m_model->count(); ++row) {
            const MomentItem& item = m_model->at(row);
            if (item.id == m_editorId) closeSelectionEditor();
            reconcile(item);
            m_delegate->dropLayout(item.id);
            // On screen, or in a short feed, measured now; otherwise when it
            // comes near the viewport.
            const QRect rect = visualRect(m_model->index(row));
            if (whole || rect.intersects(viewport()->rect()))
                measureRow(row);
            else
                m_positions.markStale(row);
        }
        recomputeTops();
        updateGeometries();
        settleNearViewport();
        placeWidgets();
        viewport()->update();
    }
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

} // namespace kivo
