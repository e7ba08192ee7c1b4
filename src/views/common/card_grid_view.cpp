/*
 * Lays out a list model's rows as a grid of equal cards using arithmetic on the row number.
 * columns() works out how many cards fit across the viewport, cardSize() stretches the cards to
 * fill the width, and cellRect() places a row in content coordinates. visualRect, indexAt and
 * paintEvent shift those coordinates by the scroll bar's value. updateGeometries sets the scroll
 * range from contentHeight and runs again on resize, relayout, card height changes and row
 * insertion.
 */
#include "views/common/card_grid_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace kivo {

CardGridView::CardGridView(int minColumn, int columnSpacing, int rowSpacing, int padding,
                           QWidget* parent)
    : QListView(parent)
    , m_minColumn(minColumn)
    , m_columnSpacing(columnSpacing)
    , m_rowSpacing(rowSpacing)
    , m_padding(padding) {
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

void CardGridView::setCardHeight(int height) {
    m_cardHeight = height;
    updateGeometries();
    viewport()->update();
}

int CardGridView::rowCount() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int CardGridView::columns() const {
    const int inner = viewport()->width() - 2 * m_padding;
    // Example: width 500, padding 10, spacing 12 and a minimum of 150 give an inner width of 480
    // and (480 + 12) / 162 = 3 columns. A viewport narrower than one card still gets one column.
    return std::max(1, (inner + m_columnSpacing) / (m_minColumn + m_columnSpacing));
}

QSize CardGridView::cardSize() const {
    const int n = columns();
    const int inner = viewport()->width() - 2 * m_padding;
    // Continuing the example: (480 − 24) / 3 = 152 px per card. Cards are never narrower than the
    // minimum, so a single column in a narrow viewport runs past the padding.
    const int width = std::max(m_minColumn, (inner - (n - 1) * m_columnSpacing) / n);
    return {width, m_cardHeight};
}

int CardGridView::contentHeight() const {
    const int count = rowCount();
    if (count == 0) return 2 * m_padding;
    // Rounds up: 7 rows in 3 columns make 3 lines.
    const int lines = (count + columns() - 1) / columns();
    // Row spacing lies only between lines, so n lines have n − 1 gaps.
    return 2 * m_padding + lines * m_cardHeight + (lines - 1) * m_rowSpacing;
}

QRect CardGridView::cellRect(int row) const {
    const int n = columns();
    const QSize card = cardSize();
    const int column = row % n;
    const int line = row / n;
    return QRect(m_padding + column * (card.width() + m_columnSpacing),
                 m_padding + line * (card.height() + m_rowSpacing), card.width(), card.height());
}

std::pair<int, int> CardGridView::visibleRows() const {
    const int count = rowCount();
    if (count == 0 || viewport()->height() <= 0) return {0, -1};
    const int lineHeight = m_cardHeight + m_rowSpacing;
    const int top = verticalOffset();
    const int bottom = top + viewport()->height() - 1;
    const int n = columns();
    // A line is shown when its cards reach into the viewport; the spacing
    // below a line is not part of it.
    int firstLine = std::max(0, (top - m_padding) / lineHeight);
    if (m_padding + firstLine * lineHeight + m_cardHeight <= top) ++firstLine;
    const int lastLine = std::max(0, (bottom - m_padding) / lineHeight);
    const int first = firstLine * n;
    // The last line is taken whole and clamped to the last row, since the final line may be only
    // partly filled.
    const int last = std::min(count - 1, (lastLine + 1) * n - 1);
    // When the viewport shows only the top padding, no row is visible.
    if (bottom < m_padding) return {0, -1};
    return {first, last};
}

void CardGridView::updateGeometries() {
    const int page = viewport()->height();
    verticalScrollBar()->setSingleStep(24);
    verticalScrollBar()->setPageStep(page);
    // The range is 0 when the content fits within one page.
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - page));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

int CardGridView::verticalOffset() const {
    return verticalScrollBar()->value();
}

QRect CardGridView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    return cellRect(index.row()).translated(0, -verticalOffset());
}

QModelIndex CardGridView::indexAt(const QPoint& point) const {
    if (!model()) return {};
    const QPoint at = point + QPoint(0, verticalOffset());
    const QSize card = cardSize();
    const int column = (at.x() - m_padding) / (card.width() + m_columnSpacing);
    const int line = (at.y() - m_padding) / (card.height() + m_rowSpacing);
    // Points in the left or top padding, or to the right of the last column, hit no card.
    if (at.x() < m_padding || at.y() < m_padding || column >= columns()) return {};
    const int row = line * columns() + column;
    // Rejects a blank slot after the last row. The rectangle check also rejects points in the
    // spacing between cards, which the divisions above assign to a neighbouring cell.
    if (row < 0 || row >= rowCount() || !cellRect(row).contains(at)) return {};
    return model()->index(row, 0, rootIndex());
}

void CardGridView::scrollTo(const QModelIndex& index, ScrollHint) {
    const QRect rect = visualRect(index);
    if (rect.isNull()) return;
    // Scrolls only as far as needed: up to bring the card's top to the viewport's top, or down to
    // bring its bottom into view. A card already in view leaves the offset unchanged.
    if (rect.top() < 0)
        verticalScrollBar()->setValue(verticalOffset() + rect.top());
    else if (rect.bottom() >= viewport()->height())
        verticalScrollBar()->setValue(verticalOffset() + rect.bottom() - viewport()->height());
}

void CardGridView::doItemsLayout() {
    updateGeometries();
    QAbstractItemView::doItemsLayout();
}

void CardGridView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    // Inserted rows add height, so the scroll range must be recomputed.
    updateGeometries();
    viewport()->update();
}

void CardGridView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles) {
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    viewport()->update();
}

void CardGridView::paintEvent(QPaintEvent* event) {
    // Without a model or a delegate, nothing is painted.
    if (!model() || !itemDelegate()) return;
    QPainter painter(viewport());
    // The exposed area arrives in viewport coordinates and is moved into content coordinates, to
    // match cellRect.
    const QRect area = event->rect().translated(0, verticalOffset());
    const int n = columns();
    const int lineHeight = m_cardHeight + m_rowSpacing;
    const int firstLine = std::max(0, (area.top() - m_padding) / lineHeight);
    const int lastLine = std::max(0, (area.bottom() - m_padding) / lineHeight);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int count = rowCount();
    // Paints every card on the lines the exposed area crosses, stopping at the row count on the
    // last line.
    for (int row = firstLine * n; row < std::min(count, (lastLine + 1) * n); ++row) {
        option.rect = cellRect(row).translated(0, -verticalOffset());
        itemDelegate()->paint(&painter, option, model()->index(row, 0, rootIndex()));
    }
}

void CardGridView::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    // A change in width can change the column count and so the content height and scroll range.
    updateGeometries();
}

} // namespace kivo
