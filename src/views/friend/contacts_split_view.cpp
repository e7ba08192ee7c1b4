/*
 * Lays out a contacts tab as a fixed-width list column beside a detail stack. It also turns the
 * list's current-row changes into a choice signal only when the user caused them. The column
 * stacks a search field, a thin rule and a two-page body: page 0 is the list and page 1 a single
 * text label. The tab's controller hands in its model through setRows, whose callbacks rebuild the
 * body and restore the highlight as the model changes. It passes detail widgets through setDetail,
 * which owns them and swaps them over a permanent empty state.
 */
#include "views/friend/contacts_split_view.h"

#include "views/chat/painted_panel.h"
#include "views/common/list_search_field.h"
#include "views/common/pane_empty_state.h"
#include "views/common/plain_label.h"
#include "views/common/theme.h"
#include "views/friend/friend_style.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kivo {

using namespace FriendStyle;

namespace {

// The rule is a panel filled with the separator colour at the given opacity. The caller fixes its
// height or width to make it a horizontal or a vertical line.
PaintedPanel* rule(qreal opacity, QWidget* parent) {
    return new PaintedPanel(
        [opacity](QPainter& painter, const QRect& rect) {
            QColor line = Theme::separator();
            line.setAlphaF(float(opacity));
            painter.fillRect(rect, line);
        },
        parent);
}

} // namespace

// The flag is raised only while the base handler runs, so a currentChanged that the handler
// triggers counts as the user's. Changes made by model edits outside these handlers stay silent.
void ContactListView::mousePressEvent(QMouseEvent* event) {
    m_userMoving = true;
    QListView::mousePressEvent(event);
    m_userMoving = false;
    // A press on the row that is current already still chooses it.
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && at == currentIndex()) Q_EMIT rowChosen(at);
}

void ContactListView::keyPressEvent(QKeyEvent* event) {
    m_userMoving = true;
    QListView::keyPressEvent(event);
    m_userMoving = false;
}

// Emits only during a user press or key, and never for an invalid index, such as when the current
// row is cleared.
void ContactListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
    if (m_userMoving && current.isValid()) Q_EMIT rowChosen(current);
}

ContactsSplitView::ContactsSplitView(const QString& searchPlaceholder, const QString& emptySymbol,
                                     const QString& emptyTitle, EmptyTextPlace place,
                                     QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* column = new PaintedPanel(
        [](QPainter& painter, const QRect& rect) { painter.fillRect(rect, Theme::panel()); }, this);
    column->setFixedWidth(kListWidth);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    m_search = new ListSearchField(searchPlaceholder, true, false, column);
    columnLayout->addWidget(m_search);
    PaintedPanel* listRule = rule(kListRuleOpacity, column);
    listRule->setFixedHeight(kRuleWidth);
    columnLayout->addWidget(listRule);

    m_body = new QStackedWidget(column);
    m_list = new ContactListView(m_body);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The name is picked from the placeholder text: only "搜索群聊" gives the group-list name, and any
    // other placeholder gives the friend-list name.
    m_list->setAccessibleName(searchPlaceholder == QStringLiteral("搜索群聊")
                                  ? QStringLiteral("群聊列表")
                                  : QStringLiteral("好友列表"));
    // Page order matters: the list must be index 0 and the empty text index 1, as showList,
    // showEmptyText and showsEmptyText address the pages by number.
    m_body->addWidget(m_list);

    auto* empty = new QWidget(m_body);
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    emptyLayout->setSpacing(10);
    QFont emptyFont = font();
    // Only the centred place gets a set pixel size. For belowTop the widget font is kept, and if
    // that font is sized in points, pixelSize() returns -1, so the label falls back to 13 px.
    if (place == EmptyTextPlace::centred) emptyFont.setPixelSize(kEmptyGroupsTextSize);
    m_emptyText = makePlainLabel(QString(), emptyFont.pixelSize() > 0 ? emptyFont.pixelSize() : 13,
                                 FontSizeUnit::pixel, QFont::Normal, Theme::textSecondary(), empty);
    m_emptyText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // belowTop pins the text kEmptyListTop below the top with stretch underneath it. The centred
    // place puts equal stretch above and below the text.
    if (place == EmptyTextPlace::belowTop) {
        emptyLayout->addSpacing(kEmptyListTop);
        emptyLayout->addWidget(m_emptyText);
        emptyLayout->addStretch(1);
    } else {
        emptyLayout->addStretch(1);
        emptyLayout->addWidget(m_emptyText);
        emptyLayout->addStretch(1);
    }
    m_body->addWidget(empty);
    columnLayout->addWidget(m_body, 1);
    row->addWidget(column);

    PaintedPanel* paneRule = rule(kPaneRuleOpacity, this);
    paneRule->setFixedWidth(kRuleWidth);
    row->addWidget(paneRule);

    m_detailStack = new QStackedWidget(this);
    // The empty state is never removed from the stack, so setDetail(nullptr) can always fall back
    // to it.
    m_emptyDetail = new PaneEmptyState(emptySymbol, emptyTitle, std::nullopt, m_detailStack);
    m_detailStack->addWidget(m_emptyDetail);
    row->addWidget(m_detailStack, 1);
}

// both runs relist before resync, so the highlight is worked out after the list or its empty text
// has been refreshed. Layout and data changes leave the row count alone and only resync. relist
// runs once at once, but resync does not.
void ContactsSplitView::setRows(QAbstractItemModel* rows, std::function<void()> relist,
                                std::function<void()> resync) {
    m_list->setModel(rows);
    auto both = [relist, resync] {
        relist();
        resync();
    };
    connect(rows, &QAbstractItemModel::rowsInserted, this, both);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, both);
    connect(rows, &QAbstractItemModel::rowsMoved, this, both);
    connect(rows, &QAbstractItemModel::modelReset, this, both);
    connect(rows, &QAbstractItemModel::layoutChanged, this, resync);
    connect(rows, &QAbstractItemModel::dataChanged, this, resync);
    relist();
}

// Returns early when the row is already the one selected row, so repeated resyncs do not touch the
// selection. setCurrentIndex also moves the current row, but m_userMoving is false here, so no
// rowChosen follows.
void ContactsSplitView::highlight(const QModelIndex& row) {
    QItemSelectionModel* selection = m_list->selectionModel();
    const QModelIndexList shown = selection->selectedRows();
    if (row.isValid() && shown.size() == 1 && shown.first() == row) return;
    if (row.isValid())
        selection->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    else
        selection->clear();
}

// Gives -1 when nothing is selected. Single selection leaves at most one row.
int ContactsSplitView::highlightedRow() const {
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ContactsSplitView::showList() {
    m_body->setCurrentIndex(0);
}

void ContactsSplitView::showEmptyText(const QString& text) {
    m_emptyText->setText(text);
    m_body->setCurrentIndex(1);
}

bool ContactsSplitView::showsEmptyText() const {
    return m_body->currentIndex() == 1;
}

QString ContactsSplitView::emptyText() const {
    return showsEmptyText() ? m_emptyText->text() : QString();
}

// The old detail is taken off the stack and deleted only when control returns to the event loop,
// so a call made from one of its own signal handlers does not destroy it mid-call.
void ContactsSplitView::setDetail(QWidget* detail) {
    if (m_detail) {
        m_detailStack->removeWidget(m_detail);
        m_detail->deleteLater();
    }
    m_detail = detail;
    if (!detail) {
        m_detailStack->setCurrentWidget(m_emptyDetail);
        return;
    }
    m_detailStack->addWidget(detail);
    m_detailStack->setCurrentWidget(detail);
}

} // namespace kivo
