/*
 * Builds the @ picker widget: a header row with a title and a close button above a list view
 * backed by AtCandidateListModel and drawn by AtCandidateDelegate. Clicks on a row become picked
 * with that row's user, and the close button re-emits as closeRequested. setCandidates feeds the
 * model and then resizes the list, so the list's height always follows the row count. The widget
 * paints its own white fill and hairline border.
 */
#include "views/chat/composer/at_picker_bar.h"

#include "views/chat/composer/at_candidate_delegate.h"
#include "views/chat/composer/at_candidate_list_model.h"
#include "views/chat/composer/composer_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace S = ComposerStyle;

AtPickerBar::AtPickerBar(QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    // The 1-point margin keeps the header and list from covering the border that paintEvent draws
    // on the outermost pixels.
    column->setContentsMargins(1, 1, 1, 1); // inside the border
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(S::kPickerHeaderPadH, S::kPickerHeaderPadV, S::kPickerHeaderPadH,
                               S::kPickerHeaderPadV);
    auto* title = new QLabel(QStringLiteral("@ 选择成员"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(S::kPickerTextSize);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addStretch(1);
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    m_close->setAccessibleName(m_close->text());
    m_close->setFlat(true);
    m_close->setCursor(Qt::PointingHandCursor);
    QFont closeFont = m_close->font();
    closeFont.setPixelSize(S::kPickerTextSize);
    m_close->setFont(closeFont);
    m_close->setStyleSheet(QStringLiteral("QPushButton{border:none;background:none;padding:0;}"));
    header->addWidget(m_close);
    column->addLayout(header);

    m_model = new AtCandidateListModel(this);
    m_list = new QListView(this);
    m_list->setAccessibleName(QStringLiteral("@ 选择成员"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new AtCandidateDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Rows differ in height (the everyone row against member rows), so Qt must measure each one.
    m_list->setUniformItemSizes(false);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_list);

    connect(m_close, &QPushButton::clicked, this, &AtPickerBar::closeRequested);
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex& index) { Q_EMIT picked(m_model->userAt(index.row())); });
    setAutoFillBackground(false);
    // Sizes the list for the empty model, which holds the everyone row alone.
    fitHeight();
}

void AtPickerBar::setCandidates(const QList<AtGroupUser>& rows) {
    m_model->setCandidates(rows);
    fitHeight();
}

// As tall as the rows, up to the cap; beyond it the list scrolls.
void AtPickerBar::fitHeight() {
    // rowCount includes the everyone row, so one is taken off to count members. If member rows
    // were 40 high, 3 members would give the everyone height plus 120; with 5 members the sum
    // passes 160 and the list is fixed at 160 and scrolls.
    const int rows = m_model->rowCount() - 1;
    const int content = AtCandidateDelegate::everyoneRowHeight(m_list->font()) +
                        rows * AtCandidateDelegate::memberRowHeight();
    m_list->setFixedHeight(std::min(content, S::kPickerMaxListHeight));
}

void AtPickerBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QPen(S::kPickerBorder, 1));
    // A half-pixel inset puts the 1-point pen on pixel centres, so the border lands whole inside
    // the widget instead of being clipped at the edges.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace kivo
