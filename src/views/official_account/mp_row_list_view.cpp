/*
 * A list view that lays out variable-height rows itself. m_positions holds each row's height,
 * whether that height is measured, and the running tops. Rows start at the delegate's estimated
 * height and are measured as they come into view, or from the bottom up when the list follows its
 * end; each height change reruns layOut and resets the scroll bar's range. Model signals keep
 * m_positions in step with the model's row count, and visualRect, indexAt, scrollTo and paintEvent
 * all read their geometry from it.
 */
#include "views/official_account/mp_row_list_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace kivo {

namespace {
// Measuring rows can move others into view; a few passes settle it.
constexpr int kMeasurePasses = 6;
// Pixels per single scroll step, such as one arrow press.
constexpr int kScrollStep = 24;
} // namespace

MpRowListView::MpRowListView(QWidget* parent)
    : QListView(parent) {
    // The delegate paints the rows directly; there is no selection, no editing and no horizontal
    // scrolling.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Neither the view nor its viewport fills a background, so the parent shows through between
    // rows.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Scrolling brings new rows into view, so each change of value measures them.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { measureVisible(); });
}

// A new delegate measures differently, so every row goes back to its estimate.
void MpRowListView::setRowDelegate(MpRowDelegate* delegate) {
    m_delegate = delegate;
    setItemDelegate(delegate);
    forgetAll();
}

// Horizontal padding changes rowWidth, so every height is dropped, not just the tops.
void MpRowListView::setPadding(int top, int bottom, int horizontal) {
    m_padTop = top;
    m_padBottom = bottom;
    m_padH = horizontal;
    forgetAll();
}

// Spacing leaves each row's height as it is, so only the tops are recomputed.
void MpRowListView::setRowSpacing(int spacing) {
    m_spacing = spacing;
    recomputeTops();
}

int MpRowListView::rowCount() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int MpRowListView::rowWidth() const {
    return std::max(1, viewport()->width() - 2 * m_padH);
}

int MpRowListView::measuredRows() const {
    return m_positions.measuredCount();
}

bool MpRowListView::isAtEnd() const {
    // True at the bottom, and also when the content fits and the maximum is 0.
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

// Every row goes back to the estimate, or 0 without a delegate, unmeasured and at the current
// width.
void MpRowListView::forgetAll() {
    const int n = rowCount();
    const int estimate = m_delegate ? m_delegate->estimatedRowHeight() : 0;
    m_positions.clear();
    m_positions.resetTo(n, estimate);
    m_measuredWidth = rowWidth();
    recomputeTops();
}

void MpRowListView::recomputeTops() {
    m_positions.layOut(m_padTop, m_spacing, m_padBottom);
}

int MpRowListView::rowAtContentY(int y) const {
    return m_positions.rowAt(y);
}

void MpRowListView::measureVisible() {
    // The flag stops the scroll-bar changes made below from re-entering through valueChanged; a
    // count that disagrees with the model means the positions are not ready yet.
    if (m_measuring || !m_delegate || !model() || m_positions.count() != rowCount()) return;
    m_measuring = true;
    if (rowWidth() != m_measuredWidth) {
        // A new width: every row is measured again as it comes into view;
        // until then its old height stands.
        m_positions.markAllStale();
        m_measuredWidth = rowWidth();
    }
    // Judged before any height changes; a maximum above 0 leaves out a list too short to scroll.
    const bool stickToEnd = m_followsEnd && isAtEnd() && verticalScrollBar()->maximum() > 0;
    const int n = m_positions.count();
    bool anyChanged = false;
    for (int pass = 0; pass < kMeasurePasses; ++pass) {
        const int offset = verticalOffset();
        const int bottom = offset + viewport()->height();
        const int first = rowAtContentY(offset);
        // How far the first visible row's top sits from the viewport's top, 0 or negative when it
        // is partly scrolled off: with offset 500 and top(first) 480 it is -20, and after relayout
        // the value is set back so that row keeps its place even if updateGeometries clamped the
        // scroll bar.
        const int anchorDelta = first < n ? m_positions.top(first) - offset : 0;
        bool changed = false;
        // Stops at the first row whose top is at or past the viewport's bottom; rows that shrink
        // pull more rows into view, which the next pass measures.
        for (int row = first; row < n && m_positions.top(row) < bottom; ++row) {
            if (m_positions.isMeasured(row)) continue;
            const int before = m_positions.height(row);
            m_positions.setMeasured(
                row, m_delegate->rowHeight(model()->index(row, 0, rootIndex()), m_measuredWidth));
            changed = changed || m_positions.height(row) != before;
        }
        // No height changed in this pass, so the visible rows are settled.
        if (!changed) break;
        anyChanged = true;
        recomputeTops();
        updateGeometries();
        if (stickToEnd)
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        else if (first < n)
            verticalScrollBar()->setValue(m_positions.top(first) - anchorDelta);
    }
    m_measuring = false;
    // Painting measures too: only a change asks for another paint.
    if (anyChanged) viewport()->update();
}

// Measures from the last row upward until the rows plus spacing fill one viewport height, so the
// end of the range is exact before scrolling there: with a viewport of 600, spacing 8 and last
// rows of 200, 300 and 150, filled goes 208, 516, 674 and stops after the third.
void MpRowListView::measureFromEnd() {
    if (!m_delegate || !model() || m_positions.count() != rowCount()) return;
    if (rowWidth() != m_measuredWidth) {
        m_positions.markAllStale();
        m_measuredWidth = rowWidth();
    }
    int filled = 0;
    const int page = viewport()->height();
    for (int row = m_positions.count() - 1; row >= 0 && filled < page; --row) {
        if (!m_positions.isMeasured(row))
            m_positions.setMeasured(
                row, m_delegate->rowHeight(model()->index(row, 0, rootIndex()), m_measuredWidth));
        filled += m_positions.height(row) + m_spacing;
    }
    recomputeTops();
    updateGeometries();
}

void MpRowListView::scrollToEnd() {
    measureFromEnd();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // Measures the rows the jump brought into view, keeping the list at its end.
    measureVisible();
}

// A list that follows its end jumps there when it has rows; any other list just measures what is
// visible.
void MpRowListView::afterCountChange() {
    if (m_followsEnd && rowCount() > 0)
        scrollToEnd();
    else
        measureVisible();
}

void MpRowListView::updateGeometries() {
    const int page = viewport()->height();
    verticalScrollBar()->setSingleStep(kScrollStep);
    verticalScrollBar()->setPageStep(page);
    // The range is the content height minus one page, never below 0; the horizontal bar is pinned
    // at 0.
    verticalScrollBar()->setRange(0, std::max(0, m_positions.contentHeight() - page));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

int MpRowListView::verticalOffset() const {
    return verticalScrollBar()->value();
}

QRect MpRowListView::visualRect(const QModelIndex& index) const {
    const int row = index.row();
    // A row that has no top yet gets an empty rect; the rect is in viewport coordinates.
    if (!index.isValid() || row < 0 || row >= m_positions.laidOutCount()) return {};
    return QRect(m_padH, m_positions.top(row) - verticalOffset(), rowWidth(),
                 m_positions.height(row));
}

QModelIndex MpRowListView::indexAt(const QPoint& point) const {
    if (!model()) return {};
    const int y = point.y() + verticalOffset();
    const int row = rowAtContentY(y);
    // rowAt can land past the end, or on a row that starts below y when y is in the top padding;
    // both count as a miss.
    if (row >= m_positions.laidOutCount() || m_positions.top(row) > y) return {};
    // Points in the horizontal padding hit no row.
    if (point.x() < m_padH || point.x() >= m_padH + rowWidth()) return {};
    return model()->index(row, 0, rootIndex());
}

void MpRowListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    const QRect rect = visualRect(index);
    // An empty rect means the row is not laid out, so nothing scrolls.
    if (rect.isNull()) return;
    const int page = viewport()->height();
    int value = verticalOffset();
    const int top = rect.top() + value;
    switch (hint) {
    case PositionAtTop:
        value = top;
        break;
    case PositionAtBottom:
        // With top 1000, height 120 and page 600 the value is 520, putting the row's bottom at the
        // viewport's bottom.
        value = top + rect.height() - page;
        break;
    case PositionAtCenter:
        value = top - (page - rect.height()) / 2;
        break;
    // Moves only when the row is cut off above or below; a row already fully in view keeps the
    // offset.
    case EnsureVisible:
        if (rect.top() < 0)
            value = top;
        else if (rect.bottom() >= page)
            value = top + rect.height() - page;
        break;
    }
    // The scroll bar clamps a value outside its range to the nearest end.
    verticalScrollBar()->setValue(value);
}

void MpRowListView::doItemsLayout() {
    // Positions are rebuilt only when their count has drifted from the model's.
    if (m_positions.count() != rowCount()) forgetAll();
    recomputeTops();
    updateGeometries();
    measureVisible();
    QAbstractItemView::doItemsLayout();
}

void MpRowListView::reset() {
    QAbstractItemView::reset();
    // A model reset drops every row's measure and sizes the scroll bar before following the end or
    // measuring.
    forgetAll();
    updateGeometries();
    afterCountChange();
    viewport()->update();
}

void MpRowListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    // Only top-level inserts at a valid position are mirrored: the new rows take the estimated
    // height and the rows after them shift down.
    if (!parent.isValid() && start >= 0 && start <= m_positions.count() && m_delegate) {
        const int count = end - start + 1;
        m_positions.insert(start, count, m_delegate->estimatedRowHeight());
        recomputeTops();
        updateGeometries();
    }
    QAbstractItemView::rowsInserted(parent, start, end);
    afterCountChange();
    viewport()->update();
}

void MpRowListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    // Mirrored before the model drops the rows, while the indices still match.
    if (!parent.isValid() && start >= 0 && start <= end && end < m_positions.count()) {
        m_positions.erase(start, end);
        recomputeTops();
    }
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void MpRowListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                const QList<int>& roles) {
    // Changed rows are marked stale, to be measured again once visible; this is skipped while the
    // counts disagree.
    if (topLeft.isValid() && bottomRight.isValid() && m_positions.count() == rowCount())
        for (int row = topLeft.row(); row <= bottomRight.row() && row < m_positions.count(); ++row)
            m_positions.markStale(row);
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    measureVisible();
    viewport()->update();
}

void MpRowListView::paintEvent(QPaintEvent* event) {
    measureVisible();
    // Nothing is painted until every model row has been laid out.
    if (!m_delegate || !model() || m_positions.laidOutCount() != rowCount()) return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int offset = verticalOffset();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int n = m_positions.laidOutCount();
    // Only rows that meet the exposed area are painted: from the row at its top until a row starts
    // below its bottom.
    for (int row = rowAtContentY(offset + area.top());
         row < n && m_positions.top(row) - offset <= area.bottom(); ++row) {
        option.rect =
            QRect(m_padH, m_positions.top(row) - offset, rowWidth(), m_positions.height(row));
        m_delegate->paint(&painter, option, model()->index(row, 0, rootIndex()));
    }
}

void MpRowListView::resizeEvent(QResizeEvent* event) {
    // Read before the resize changes the viewport, since the new size can move the end.
    const bool atEnd = m_followsEnd && isAtEnd();
    QAbstractItemView::resizeEvent(event);
    measureVisible();
    if (atEnd) scrollToEnd();
}

void MpRowListView::showEvent(QShowEvent* event) {
    QListView::showEvent(event);
    // Showing follows the same rule as a change in the row count.
    if (m_followsEnd && rowCount() > 0)
        scrollToEnd();
    else
        measureVisible();
}

} // namespace kivo
