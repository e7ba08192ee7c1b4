#include "views/official_account/mp_row_list_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace kivo {

namespace {
// Measuring rows can move others into view; a few passes settle it.
constexpr int kMeasurePasses = 6;
constexpr int kScrollStep = 24;
} // namespace

MpRowListView::MpRowListView(QWidget* parent)
    : QListView(parent) {
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { measureVisible(); });
}

void MpRowListView::setRowDelegate(MpRowDelegate* delegate) {
    m_delegate = delegate;
    setItemDelegate(delegate);
    forgetAll();
}

void MpRowListView::setPadding(int top, int bottom, int horizontal) {
    m_padTop = top;
    m_padBottom = bottom;
    m_padH = horizontal;
    forgetAll();
}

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
    return int(std::count(m_known.begin(), m_known.end(), char(1)));
}

bool MpRowListView::isAtEnd() const {
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

void MpRowListView::forgetAll() {
    const size_t n = size_t(rowCount());
    const int estimate = m_delegate ? m_delegate->estimatedRowHeight() : 0;
    m_heights.assign(n, estimate);
    m_known.assign(n, 0);
    m_measuredWidth = rowWidth();
    recomputeTops();
}

void MpRowListView::recomputeTops() {
    const size_t n = m_heights.size();
    m_tops.resize(n);
    int y = m_padTop;
    for (size_t i = 0; i < n; ++i) {
        m_tops[i] = y;
        y += m_heights[i] + m_spacing;
    }
    m_contentHeight = (n > 0 ? y - m_spacing : y) + m_padBottom;
}

int MpRowListView::rowAtContentY(int y) const {
    // The first row whose bottom lies below y.
    int lo = 0;
    int hi = int(m_tops.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (m_tops[size_t(mid)] + m_heights[size_t(mid)] <= y)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void MpRowListView::measureVisible() {
    if (m_measuring || !m_delegate || !model() || int(m_heights.size()) != rowCount()) return;
    m_measuring = true;
    if (rowWidth() != m_measuredWidth) {
        // A new width: every row is measured again as it comes into view;
        // until then its old height stands.
        std::fill(m_known.begin(), m_known.end(), char(0));
        m_measuredWidth = rowWidth();
    }
    const bool stickToEnd = m_followsEnd && isAtEnd() && verticalScrollBar()->maximum() > 0;
    const int n = int(m_heights.size());
    bool anyChanged = false;
    for (int pass = 0; pass < kMeasurePasses; ++pass) {
        const int offset = verticalOffset();
        const int bottom = offset + viewport()->height();
        const int first = rowAtContentY(offset);
        const int anchorDelta = first < n ? m_tops[size_t(first)] - offset : 0;
        bool changed = false;
        for (int row = first; row < n && m_tops[size_t(row)] < bottom; ++row) {
            if (m_known[size_t(row)]) continue;
            m_known[size_t(row)] = 1;
            const int height =
                m_delegate->rowHeight(model()->index(row, 0, rootIndex()), m_measuredWidth);
            if (height != m_heights[size_t(row)]) {
                m_heights[size_t(row)] = height;
                changed = true;
            }
        }
        if (!changed) break;
        anyChanged = true;
        recomputeTops();
        updateGeometries();
        if (stickToEnd)
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        else if (first < n)
            verticalScrollBar()->setValue(m_tops[size_t(first)] - anchorDelta);
    }
    m_measuring = false;
    // Painting measures too: only a change asks for another paint.
    if (anyChanged) viewport()->update();
}

void MpRowListView::measureFromEnd() {
    if (!m_delegate || !model() || int(m_heights.size()) != rowCount()) return;
    if (rowWidth() != m_measuredWidth) {
        std::fill(m_known.begin(), m_known.end(), char(0));
        m_measuredWidth = rowWidth();
    }
    int filled = 0;
    const int page = viewport()->height();
    for (int row = int(m_heights.size()) - 1; row >= 0 && filled < page; --row) {
        if (!m_known[size_t(row)]) {
            m_known[size_t(row)] = 1;
            m_heights[size_t(row)] =
                m_delegate->rowHeight(model()->index(row, 0, rootIndex()), m_measuredWidth);
        }
        filled += m_heights[size_t(row)] + m_spacing;
    }
    recomputeTops();
    updateGeometries();
}

void MpRowListView::scrollToEnd() {
    measureFromEnd();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    measureVisible();
}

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
    verticalScrollBar()->setRange(0, std::max(0, m_contentHeight - page));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

int MpRowListView::verticalOffset() const {
    return verticalScrollBar()->value();
}

QRect MpRowListView::visualRect(const QModelIndex& index) const {
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= int(m_tops.size())) return {};
    return QRect(m_padH, m_tops[size_t(row)] - verticalOffset(), rowWidth(),
                 m_heights[size_t(row)]);
}

QModelIndex MpRowListView::indexAt(const QPoint& point) const {
    if (!model()) return {};
    const int y = point.y() + verticalOffset();
    const int row = rowAtContentY(y);
    if (row >= int(m_tops.size()) || m_tops[size_t(row)] > y) return {};
    if (point.x() < m_padH || point.x() >= m_padH + rowWidth()) return {};
    return model()->index(row, 0, rootIndex());
}

void MpRowListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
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

void MpRowListView::doItemsLayout() {
    if (int(m_heights.size()) != rowCount()) forgetAll();
    recomputeTops();
    updateGeometries();
    measureVisible();
    QAbstractItemView::doItemsLayout();
}

void MpRowListView::reset() {
    QAbstractItemView::reset();
    forgetAll();
    updateGeometries();
    afterCountChange();
    viewport()->update();
}

void MpRowListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    if (!parent.isValid() && start >= 0 && start <= int(m_heights.size()) && m_delegate) {
        const int count = end - start + 1;
        m_heights.insert(m_heights.begin() + start, size_t(count),
                         m_delegate->estimatedRowHeight());
        m_known.insert(m_known.begin() + start, size_t(count), char(0));
        recomputeTops();
        updateGeometries();
    }
    QAbstractItemView::rowsInserted(parent, start, end);
    afterCountChange();
    viewport()->update();
}

void MpRowListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    if (!parent.isValid() && start >= 0 && start <= end && end < int(m_heights.size())) {
        m_heights.erase(m_heights.begin() + start, m_heights.begin() + end + 1);
        m_known.erase(m_known.begin() + start, m_known.begin() + end + 1);
        recomputeTops();
    }
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void MpRowListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                const QList<int>& roles) {
    if (topLeft.isValid() && bottomRight.isValid() && int(m_heights.size()) == rowCount())
        for (int row = topLeft.row(); row <= bottomRight.row() && row < int(m_known.size()); ++row)
            m_known[size_t(row)] = 0;
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    measureVisible();
    viewport()->update();
}

void MpRowListView::paintEvent(QPaintEvent* event) {
    measureVisible();
    if (!m_delegate || !model() || int(m_tops.size()) != rowCount()) return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int offset = verticalOffset();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int n = int(m_tops.size());
    for (int row = rowAtContentY(offset + area.top());
         row < n && m_tops[size_t(row)] - offset <= area.bottom(); ++row) {
        option.rect =
            QRect(m_padH, m_tops[size_t(row)] - offset, rowWidth(), m_heights[size_t(row)]);
        m_delegate->paint(&painter, option, model()->index(row, 0, rootIndex()));
    }
}

void MpRowListView::resizeEvent(QResizeEvent* event) {
    const bool atEnd = m_followsEnd && isAtEnd();
    QAbstractItemView::resizeEvent(event);
    measureVisible();
    if (atEnd) scrollToEnd();
}

void MpRowListView::showEvent(QShowEvent* event) {
    QListView::showEvent(event);
    if (m_followsEnd && rowCount() > 0)
        scrollToEnd();
    else
        measureVisible();
}

} // namespace kivo
