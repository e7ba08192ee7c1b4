/*
 * Lays the mini programs out as a fixed-pitch grid on a QListView, placing each cell from its row
 * number instead of the list view's own layout. metricsFor turns a width into a column count, a
 * column width and a cell height, and visualRect, indexAt, paintEvent, contentHeight and
 * repaintRows all derive from it. With scroll bars off and height-for-width reported, a container
 * can size the view to its whole content, and scrollTo only emits wantsVisible. While an app id is
 * opening, a timer advances the delegate's spinner angle and repaints that one cell, and clicks
 * and activation keys trigger nothing.
 */
#include "views/mini_programs/mini_program_grid_view.h"

#include "services/avatars/remote_picture_loader.h"
#include "services/store/lists/mini_program_list_model.h"
#include "views/mini_programs/delegates/mini_program_cell_delegate.h"
#include "views/mini_programs/mini_programs_style.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace kivo {

using namespace MiniProgramsStyle;

namespace {
constexpr int kSpinFrameMs = 60;
// At 0.36 degrees per millisecond the spinner makes one turn every 1000 ms, redrawn every 60 ms.
constexpr qreal kSpinDegreesPerMs = 0.36;
} // namespace

MiniProgramGridView::MiniProgramGridView(RemotePictureLoader* pictures, QWidget* parent)
    : QListView(parent)
    , m_pictures(pictures) {
    setUniformItemSizes(true);
    m_delegate = new MiniProgramCellDelegate(this);
    setItemDelegate(m_delegate);
    MiniProgramCellContext context;
    context.pictures = pictures;
    // The delegate starts with only the picture loader. setOpeningId fills in the opening id
    // later.
    m_delegate->setContext(context);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height for width lets a layout ask contentHeight for the height that a given width needs.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_spinTimer.setInterval(kSpinFrameMs);
    connect(&m_spinTimer, &QTimer::timeout, this, [this] {
        MiniProgramCellContext context = m_delegate->context();
        // The angle comes from elapsed time rather than a count of ticks, so a late timer does not
        // slow the spin, and fmod keeps it within 0 to 360.
        context.spinnerAngle = std::fmod(m_spinClock.elapsed() * kSpinDegreesPerMs, 360.0);
        m_delegate->setContext(context);
        if (auto* list = qobject_cast<MiniProgramListModel*>(model())) {
            // Only the opening cell is repainted. A negative row from rowOf, meaning the id is not
            // in the model, skips the repaint.
            const int row = list->rowOf(m_openingId);
            if (row >= 0) viewport()->update(visualRect(list->index(row)));
        }
    });
    if (m_pictures)
        connect(m_pictures, &RemotePictureLoader::picturesArrived, this,
                &MiniProgramGridView::repaintRows);
}

void MiniProgramGridView::setModel(QAbstractItemModel* model) {
    // Everything the old model had connected to this view is cut before switching, so the old
    // model's signals no longer call relayout.
    if (this->model()) this->model()->disconnect(this);
    QListView::setModel(model);
    if (!model) return;
    // Inserting, removing or moving rows, a reset and a layout change can each change the number
    // of grid lines, so each one triggers relayout.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, &MiniProgramGridView::relayout);
    connect(model, &QAbstractItemModel::rowsMoved, this, &MiniProgramGridView::relayout);
    connect(model, &QAbstractItemModel::modelReset, this, &MiniProgramGridView::relayout);
    connect(model, &QAbstractItemModel::layoutChanged, this, &MiniProgramGridView::relayout);
    relayout();
}

void MiniProgramGridView::setOpeningId(const QString& appId) {
    if (m_openingId == appId) return;
    m_openingId = appId;
    MiniProgramCellContext context = m_delegate->context();
    context.openingId = appId;
    m_delegate->setContext(context);
    if (appId.isEmpty()) {
        m_spinTimer.stop();
    } else {
        // Restarting the clock makes each opening's spinner begin at angle zero.
        m_spinClock.start();
        m_spinTimer.start();
    }
    // The whole viewport repaints because every cell's dimmed state changes with the opening id.
    viewport()->update();
}

void MiniProgramGridView::doItemsLayout() {
    // The cells' places are worked out from their row; nothing to lay out.
    QAbstractItemView::doItemsLayout();
}

void MiniProgramGridView::updateGeometries() {
    QAbstractItemView::updateGeometries();
}

void MiniProgramGridView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
}

void MiniProgramGridView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

int MiniProgramGridView::count() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

MiniProgramGridView::Metrics MiniProgramGridView::metricsFor(int width) const {
    Metrics m;
    const int pitch = Grid::kMinColumnWidth + Grid::kColumnSpacing;
    // Columns fit as many minimum-width cells as there is room for, with a spacing between cells
    // but not after the last one. For example, with a minimum of 80 and a spacing of 10, a width
    // of 260 gives (260+10)/90 = 3 columns. At least one column is always kept.
    m.columns = std::max(1, (width + Grid::kColumnSpacing) / pitch);
    m.columnWidth =
        std::max<qreal>(1, (width - (m.columns - 1) * Grid::kColumnSpacing) / qreal(m.columns));
    m.cellHeight = m_delegate->cellHeight();
    return m;
}

int MiniProgramGridView::columnCount() const {
    return metricsFor(viewport()->width()).columns;
}

int MiniProgramGridView::contentHeight(int width) const {
    const int rows = count();
    if (rows == 0) return 0;
    const Metrics m = metricsFor(width);
    // Ceiling division gives the number of lines; for example, 7 programs in 3 columns need 3
    // lines. Spacing is added only between lines.
    const int lines = (rows + m.columns - 1) / m.columns;
    return lines * m.cellHeight + (lines - 1) * Grid::kRowSpacing;
}

int MiniProgramGridView::heightForWidth(int width) const {
    return contentHeight(width);
}

QSize MiniProgramGridView::sizeHint() const {
    const int width = std::max(viewport()->width(), Grid::kMinColumnWidth);
    return {width, contentHeight(width)};
}

QSize MiniProgramGridView::minimumSizeHint() const {
    return {Grid::kMinColumnWidth, 0};
}

QRect MiniProgramGridView::visualRect(const QModelIndex& index) const {
    // An invalid or out-of-range index gives an empty rect, which scrollTo treats as nothing to
    // show.
    if (!index.isValid() || index.row() >= count()) return {};
    const Metrics m = metricsFor(viewport()->width());
    const int line = index.row() / m.columns;
    const int column = index.row() % m.columns;
    const qreal x = column * (m.columnWidth + Grid::kColumnSpacing);
    const int y = line * (m.cellHeight + Grid::kRowSpacing);
    // toAlignedRect rounds outward, so a cell with a fractional width is fully covered when it
    // repaints.
    return QRectF(x, y, m.columnWidth, m.cellHeight).toAlignedRect();
}

void MiniProgramGridView::scrollTo(const QModelIndex& index, ScrollHint) {
    const QRect rect = visualRect(index);
    // The view never scrolls itself. It emits the cell's rect in its own coordinates for the
    // container to bring into view.
    if (rect.isValid()) Q_EMIT wantsVisible(rect);
}

QModelIndex MiniProgramGridView::indexAt(const QPoint& point) const {
    const int rows = count();
    if (rows == 0 || point.x() < 0 || point.y() < 0) return {};
    const Metrics m = metricsFor(viewport()->width());
    const int pitchY = m.cellHeight + Grid::kRowSpacing;
    const int line = point.y() / pitchY;
    // A point in the row gap below a cell, like one in a column gap below, hits no index.
    if (point.y() - line * pitchY >= m.cellHeight) return {};
    const qreal pitchX = m.columnWidth + Grid::kColumnSpacing;
    const int column = int(point.x() / pitchX);
    if (column >= m.columns || point.x() - column * pitchX >= m.columnWidth) return {};
    const int row = line * m.columns + column;
    // A point in the last, partly filled line past the final program gives no index.
    return row < rows ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

QModelIndex MiniProgramGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int rows = count();
    if (rows == 0) return {};
    const int columns = columnCount();
    const QModelIndex current = currentIndex();
    // Without a current index, movement starts from row 0.
    int row = current.isValid() ? current.row() : 0;
    switch (action) {
    case MoveLeft:
    case MovePrevious:
        row = std::max(0, row - 1);
        break;
    case MoveRight:
    case MoveNext:
        row = std::min(rows - 1, row + 1);
        break;
    case MoveUp:
        // Up and down move by a whole line and stay put when that would leave the grid, while left
        // and right step through rows and so wrap across lines.
        row = row - columns >= 0 ? row - columns : row;
        break;
    case MoveDown:
        row = row + columns < rows ? row + columns : row;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    default:
        break;
    }
    return model()->index(row, 0, rootIndex());
}

// The selection mode is NoSelection, so a rubber band selects nothing here.
void MiniProgramGridView::setSelection(const QRect&, QItemSelectionModel::SelectionFlags) {
}

QRegion MiniProgramGridView::visualRegionForSelection(const QItemSelection&) const {
    return {};
}

void MiniProgramGridView::paintEvent(QPaintEvent* event) {
    const int rows = count();
    if (rows == 0) return;
    QPainter painter(viewport());
    const Metrics m = metricsFor(viewport()->width());
    const int pitchY = m.cellHeight + Grid::kRowSpacing;
    const QRect exposed = event->rect();
    // Only the lines that cross the exposed rectangle are painted, from the line holding its top
    // to the line holding its bottom, and the end is clamped to the row count.
    const int firstLine = std::max(0, exposed.top() / pitchY);
    const int lastLine = exposed.bottom() / pitchY;
    const int first = firstLine * m.columns;
    const int end = std::min(rows, (lastLine + 1) * m.columns);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    for (int row = first; row < end; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = visualRect(index);
        // Each cell is painted as enabled. The focus ring is drawn only on the current index, and
        // only while the view has focus.
        option.state = QStyle::State_Enabled;
        if (hasFocus() && index == current) option.state |= QStyle::State_HasFocus;
        m_delegate->paint(&painter, option, index);
    }
}

void MiniProgramGridView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        // Return, Enter and Space are consumed even when nothing is triggered, so they never reach
        // the list view's own handling.
        if (currentIndex().isValid() && m_openingId.isEmpty()) Q_EMIT cellTriggered(currentIndex());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void MiniProgramGridView::mouseReleaseEvent(QMouseEvent* event) {
    // The index is taken from the release position before the base handler runs.
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseReleaseEvent(event);
    // Only a left-button release over a cell triggers it, and only when no program is opening.
    if (event->button() == Qt::LeftButton && index.isValid() && m_openingId.isEmpty())
        Q_EMIT cellTriggered(index);
}

void MiniProgramGridView::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    // A new width can change the column count and so the content height, so the layout is told
    // that the size hint changed.
    updateGeometry();
}

void MiniProgramGridView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                      const QList<int>& roles) {
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    // Each changed row's cell is repainted from its computed rect, since the base class does not
    // know this grid's placement.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        viewport()->update(visualRect(model()->index(row, 0, rootIndex())));
}

void MiniProgramGridView::relayout() {
    updateGeometry();
    viewport()->update();
}

void MiniProgramGridView::repaintRows(const QSet<qint64>& rowKeys) {
    auto* list = qobject_cast<MiniProgramListModel*>(model());
    if (!list) return;
    // Only cells on screen can be waiting for a picture.
    const QRect visible = viewport()->visibleRegion().boundingRect();
    if (visible.isEmpty()) return;
    const Metrics m = metricsFor(viewport()->width());
    const int pitchY = m.cellHeight + Grid::kRowSpacing;
    // This uses the same line arithmetic as paintEvent over the visible part of the viewport, then
    // repaints only the rows whose key is in rowKeys.
    const int first = std::max(0, visible.top() / pitchY) * m.columns;
    const int end = std::min(count(), (visible.bottom() / pitchY + 1) * m.columns);
    for (int row = first; row < end; ++row) {
        const QModelIndex index = list->index(row);
        if (rowKeys.contains(index.data(MiniProgramListModel::RowKeyRole).toLongLong()))
            viewport()->update(visualRect(index));
    }
}

} // namespace kivo
